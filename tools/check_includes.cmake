# cmake -DSOURCE_DIR=DIR -P tools/check_includes.cmake
#
# The game (app/, scenes/, match/ under DIR) sees the platform through
# platform/platform.h only.  Fails, naming each line, when a file of the
# game includes anything else: a header of the platform's own, a header of
# SDL, OpenGL, FluidSynth, PhysFS or the system, or an include that cannot
# be read (a macro).  Allowed are the game's own headers, platform/platform.h
# and the C and C++ standard headers.
cmake_minimum_required(VERSION 3.18)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_includes: SOURCE_DIR is not set")
endif()

set(c_headers assert.h ctype.h errno.h float.h inttypes.h limits.h math.h stdarg.h
  stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h time.h wchar.h)
set(game_dirs app scenes match)

set(files)
foreach(dir ${game_dirs})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(bad 0)
foreach(path ${files})
  file(RELATIVE_PATH name ${SOURCE_DIR} ${path})
  get_filename_component(here ${path} DIRECTORY)
  file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    set(ok FALSE)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      if(inc STREQUAL "platform/platform.h")
        set(ok TRUE)
      else()
        # The file next to the includer, else from the top of the tree.
        if(EXISTS ${here}/${inc})
          get_filename_component(target ${here}/${inc} REALPATH)
        else()
          get_filename_component(target ${SOURCE_DIR}/${inc} REALPATH)
        endif()
        get_filename_component(top ${SOURCE_DIR} REALPATH)
        foreach(dir ${game_dirs})
          string(FIND "${target}" "${top}/${dir}/" at)
          if(EXISTS ${target} AND at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(inc ${CMAKE_MATCH_1})
      if(inc MATCHES "^[a-z_]+$" OR inc IN_LIST c_headers)
        set(ok TRUE)
      endif()
    endif()
    if(NOT ok)
      string(STRIP "${line}" shown)
      message("${name}: ${shown}: the game includes only its own headers, "
        "platform/platform.h and standard headers")
      set(bad 1)
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "check_includes: the game reaches past platform/platform.h")
endif()
