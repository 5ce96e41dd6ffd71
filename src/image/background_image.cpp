#include "image/background_image.h"
