#include "../../platform/demo.h"
#include <SDL2/SDL.h>
