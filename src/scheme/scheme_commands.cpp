#include "scheme/scheme_commands.h"
