#include "platform/flat_button.h"
