#include "image/image_type.h"
