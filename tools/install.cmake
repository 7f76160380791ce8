# Installing Velmora as a desktop program, and the .deb made from that.
#
#   cmake --install build --prefix P      lays the game out under P
#   cd build && cpack -G DEB              makes velmora_<version>_<arch>.deb
#
# The layout is fixed, not taken from GNUInstallDirs: the game finds its pack
# as ../share/velmora/data.bin beside its own folder, so the two folders have
# to stay in step whatever the prefix.  The program goes in games/ (Debian's
# place for games: /usr/games, /usr/local/games); VELMORA_BINDIR=bin puts it
# beside other programs instead (for a prefix like ~/.local).

set(VELMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VELMORA_ICON_SIZES 16 32 48 64 128 256)

# The man page carries the version; the installed copy is compressed as
# Debian's policy asks (gzip -9n: no name, no time stamp, the same bytes every build).
configure_file(${VELMORA_PACKAGING_DIR}/velmora.6.in ${CMAKE_BINARY_DIR}/velmora.6 @ONLY)
find_program(VELMORA_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/velmora.6.gz
  COMMAND ${VELMORA_GZIP} -9n -c ${CMAKE_BINARY_DIR}/velmora.6 > ${CMAKE_BINARY_DIR}/velmora.6.gz
  DEPENDS ${CMAKE_BINARY_DIR}/velmora.6
  COMMENT "Compressing the manual page")
add_custom_target(manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/velmora.6.gz)

# The changelog, compressed the same way, as Debian's changelog.gz.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${VELMORA_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/CHANGELOG > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)

# The program and the one data file it needs.
set(VELMORA_BINDIR games CACHE STRING "Where under the prefix the program goes (games or bin)")
install(TARGETS velmora RUNTIME DESTINATION ${VELMORA_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/data.bin DESTINATION share/velmora)

# The desktop: menu entry, icons, software-centre metadata.
install(FILES ${VELMORA_PACKAGING_DIR}/velmora.desktop DESTINATION share/applications)
foreach(size ${VELMORA_ICON_SIZES})
  install(FILES ${VELMORA_PACKAGING_DIR}/icons/hicolor/${size}x${size}/apps/velmora.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VELMORA_PACKAGING_DIR}/velmora.metainfo.xml DESTINATION share/metainfo)

# The manual page and the documents.
install(FILES ${CMAKE_BINARY_DIR}/velmora.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/velmora)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/headless.md
              ${CMAKE_SOURCE_DIR}/docs/install.md ${VELMORA_PACKAGING_DIR}/copyright
        DESTINATION share/doc/velmora)

# The Debian package.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card game: lay five cards and sweep the computer's row with a combo")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.github.io/")
# The extended description; CPack puts the summary above it as the first
# line and indents every line by one space itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmora is a small single-player card game. You and the computer each hold
seven cards and lay five of them face down in a row; both rows are turned
over, and a poker combo (flush, straight, full house, four of a kind,
straight flush) sweeps the other row off the table. Without a combo the
columns fight one by one: the two beats the joker, the joker beats the rest,
the suits beat one another in a cycle, the ace beats every other rank.
.
It runs in a 640 x 480 window and is played with the mouse; it keeps the
volumes and the records of rounds and combos in a small file.")
# The libraries the program links (as dpkg-shlibdeps finds them on Debian 12),
# the GL and EGL that SDL opens at run time, and a General MIDI soundfont for
# the music.  SDL2_mixer is not used.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), \
libsdl2-2.0-0 (>= 2.26.0), libsdl2-image-2.0-0 (>= 2.0.5), \
libfluidsynth3 (>= 2.0.5), libphysfs1 (>= 3.0.2), libgl1, libegl1, \
timgm6mb-soundfont | fluid-soundfont-gm")
# Under Wayland the window's title bar and close box come from libdecor's plug-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
include(CPack)
