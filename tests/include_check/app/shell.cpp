#include "app/shell.h"
#include "shell.h"
#include "match/draw/table.h"
