#include "ui/preview_area.h"
