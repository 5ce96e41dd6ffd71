#include "image/bitmap_reader.h"
