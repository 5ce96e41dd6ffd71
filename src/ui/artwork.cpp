#include "ui/artwork.h"
