# cmake -DCHECK=tools/check_includes.cmake -DFIXTURE=tests/include_check -P expect.cmake
#
# The include check run on a small tree: it must fail, name every line that
# reaches past platform/platform.h or, in a shared platform file, into a
# backend, and pass the lines that do not.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with bad includes:\n${out}")
endif()
set(expected
  "match/draw/table.cpp: #include \"../../platform/demo.h\""
  "match/draw/table.cpp: #include <SDL2/SDL.h>"
  "match/turn.cpp: #include \"platform/internal.h\""
  "scenes/title.cpp: #include <fluidsynth.h>"
  "scenes/title.cpp: #include <sys/stat.h>"
  "scenes/title.cpp: #include \"scenes/missing.h\""
  "scenes/title.cpp: #include HEADER"
  "platform/shared.cpp: #include \"sdl/backend.h\""
  "platform/shared.cpp: #include <SDL.h>"
  "platform/shared.cpp: #include <emscripten.h>"
  "platform/shared.cpp: #include <X11/Xlib.h>"
  "platform/shared.cpp: SDL_Window *Handle() {")
foreach(line ${expected})
  string(FIND "${out}" "${line}:" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not name ${line}:\n${out}")
  endif()
endforeach()
if(out MATCHES "app/shell|match/draw/table.h|match/turn.cpp: #include \"match|shared.cpp: #include \"internal|sys/stat.h>: a shared|<vector>|platform/sdl/|// SDL_Window")
  message(FATAL_ERROR "the check refused an allowed include:\n${out}")
endif()
