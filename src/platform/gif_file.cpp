#include "platform/gif_file.h"
