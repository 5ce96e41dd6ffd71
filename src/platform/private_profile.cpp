#include "platform/private_profile.h"
