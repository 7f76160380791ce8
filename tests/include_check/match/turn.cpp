#include "match/draw/table.h"
#include "platform/internal.h"
