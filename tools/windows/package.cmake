# The Windows program's own resources: the icon, the version information
# and the manifest (per-monitor DPI awareness, UTF-8 as the code page of the
# C runtime's paths and arguments).  windows.sh lays out the portable folder,
# the zip and the installer from the build.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VELMORA_ICO ${CMAKE_BINARY_DIR}/velmora.ico)
set(VELMORA_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/velmora.manifest)
set(velmora_icon_pngs)
foreach(size 16 32 48 64 128 256)
  list(APPEND velmora_icon_pngs ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/velmora.png)
endforeach()
add_custom_command(
  OUTPUT ${VELMORA_ICO}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/windows/make_ico.py ${VELMORA_ICO} ${velmora_icon_pngs}
  DEPENDS ${velmora_icon_pngs} ${CMAKE_SOURCE_DIR}/tools/windows/make_ico.py
  COMMENT "Making velmora.ico")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/velmora.rc.in ${CMAKE_BINARY_DIR}/velmora.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/velmora.rc PROPERTIES
  OBJECT_DEPENDS "${VELMORA_ICO};${VELMORA_MANIFEST}")
target_sources(velmora PRIVATE ${CMAKE_BINARY_DIR}/velmora.rc)
# A window program: no console of its own (it attaches to the one it was
# started from).  The C and C++ runtimes go into the program.
target_link_options(velmora PRIVATE -mwindows -static-libgcc -static-libstdc++)
