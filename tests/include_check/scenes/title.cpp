/*
 * Includes headers by bracket, quote and macro.
 */
#include <fluidsynth.h>
#include <sys/stat.h>
#include "scenes/missing.h"
// The next include's path is known only after macro expansion.
#define HEADER "platform/internal.h"
#include HEADER
