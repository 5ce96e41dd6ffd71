#include "app/settings_path.h"
