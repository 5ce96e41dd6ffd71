#include "platform/wallpaper_panel.h"
