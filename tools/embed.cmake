# Writes the bytes of the file IN into OUT as a C++ array named SYMBOL (and
# SYMBOL_SIZE), so the program carries the file in itself.  Run by hand when
# the file changes (the window tests check the two are in step):
#   cmake -DIN=packaging/icons/hicolor/64x64/apps/velmora.png \
#     -DOUT=platform/window_icon.cpp -DSYMBOL=WINDOW_ICON_PNG -P tools/embed.cmake
# With -DCHECK=1 it writes nothing and fails when OUT is not what it would write.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${hex}")
string(REPEAT "0x..," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" array "${array}")
get_filename_component(name ${IN} NAME)
string(CONCAT text "// ${name}, made into an array by tools/embed.cmake.\n"
  "#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const size_t ${SYMBOL}_SIZE;\n"
  "const unsigned char ${SYMBOL}[] = {\n${array}};\n"
  "const size_t ${SYMBOL}_SIZE = ${bytes};\n")
if(CHECK)
  file(READ ${OUT} old)
  if(NOT old STREQUAL text)
    message(FATAL_ERROR "${OUT} is not ${IN}: run tools/embed.cmake again")
  endif()
else()
  file(WRITE ${OUT} "${text}")
endif()
