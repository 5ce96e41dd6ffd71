#include "ui/enter_rgb_dialog.h"
