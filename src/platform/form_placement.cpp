#include "platform/form_placement.h"
