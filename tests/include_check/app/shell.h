// The game's own header, the platform's public one, standard headers: allowed.
#pragma once
#include "platform/platform.h"
#include <cstdint>
#include <string.h>
