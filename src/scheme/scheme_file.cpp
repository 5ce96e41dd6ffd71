#include "scheme/scheme_file.h"
