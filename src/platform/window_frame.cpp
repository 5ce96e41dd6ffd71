#include "platform/window_frame.h"
