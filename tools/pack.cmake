# Packs the files under DATA_DIR into OUT, a ZIP archive whose entry names
# are relative to DATA_DIR ("cgrp/card.png").
file(GLOB_RECURSE files RELATIVE ${DATA_DIR} ${DATA_DIR}/*)
list(SORT files)
file(REMOVE ${OUT})
if(files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip --mtime=2026-01-01 ${files}
                  WORKING_DIRECTORY ${DATA_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "packing ${OUT} failed")
  endif()
else()
  # An empty archive still mounts as a pack with nothing in it.
  file(WRITE ${OUT} "")
endif()
