/*
 * Declares Handle, whose return type needs the SDL header included here.
 */
#pragma once
#include <SDL.h>
SDL_Window *Handle();
