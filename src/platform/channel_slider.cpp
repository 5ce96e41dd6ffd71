#include "platform/channel_slider.h"
