#include "ui/color_picker.h"
