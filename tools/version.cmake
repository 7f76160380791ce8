# The game's version is declared once, in the project() line of the top
# CMakeLists.txt.  A build that is a project of its own (the browser and Node
# builds in web/, an installer) includes this file to take the same number:
#   include(${SRC}/tools/version.cmake)      # sets VELMORA_VERSION_NUMBER
# It reads the line rather than running the top project, so it needs none of
# the desktop's libraries.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt velmora_project_line
  REGEX "^project\\(velmora VERSION [0-9]+(\\.[0-9]+)* ")
string(REGEX MATCH "[0-9]+(\\.[0-9]+)*" VELMORA_VERSION_NUMBER "${velmora_project_line}")
if(NOT VELMORA_VERSION_NUMBER)
  message(FATAL_ERROR "no version in the project() line of ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt")
endif()
unset(velmora_project_line)
# A new version there configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt)
