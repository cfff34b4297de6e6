# Installation and the Debian package.
#
# An installed game keeps its files read-only under the prefix and is started
# through a launcher that runs it in the player's own game directory, where the
# high scores live. Layout under the prefix (/usr for the package):
#   bin/zorblax                        the launcher, on the PATH
#   libexec/zorblax/zorblax            the game itself
#   share/zorblax/                     the files the game reads
#   share/applications/zorblax.desktop, share/icons/hicolor/128x128/apps/zorblax.png
#   share/man/man6/zorblax.6.gz
include(GNUInstallDirs)

set(ZORBLAX_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zorblax)
set(ZORBLAX_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zorblax)

# What the game opens from its working directory. "data.dat" is each player's
# own file and the icon is for the desktop, so neither belongs here.
set(ZORBLAX_RUNTIME_FILES
  transFont.tle redBlock.jpg chrome.jpg menu3.jpg hud.tga
  jazzy.mp3 lineRemoved.wav 4_linesRemoved.wav boardDied.wav brickRotate.wav
  brickDie.wav brickFall.wav menu.wav select.wav)
list(TRANSFORM ZORBLAX_RUNTIME_FILES PREPEND ${CMAKE_SOURCE_DIR}/data/)

# The launcher finds the game and its files relative to where it is installed,
# so an installation moved with DESTDIR or --prefix still works.
file(RELATIVE_PATH ZORBLAX_LAUNCHER_TO_GAME
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZORBLAX_INSTALL_GAME_DIR}/zorblax)
file(RELATIVE_PATH ZORBLAX_LAUNCHER_TO_DATA
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZORBLAX_INSTALL_DATA_DIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/zorblax.in
  ${CMAKE_BINARY_DIR}/packaging/zorblax @ONLY)

# Debian wants manual pages compressed, without a name or time stamp in the header.
find_program(ZORBLAX_GZIP gzip REQUIRED)
set(ZORBLAX_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/zorblax.6.gz)
add_custom_command(OUTPUT ${ZORBLAX_MAN_PAGE}
  COMMAND ${ZORBLAX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/zorblax.6 > ${ZORBLAX_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/zorblax.6
  COMMENT "Compressing the manual page")
add_custom_target(zorblax_man_page ALL DEPENDS ${ZORBLAX_MAN_PAGE})

install(TARGETS zorblax RUNTIME DESTINATION ${ZORBLAX_INSTALL_GAME_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/zorblax DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZORBLAX_RUNTIME_FILES} DESTINATION ${ZORBLAX_INSTALL_DATA_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zorblax.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/zorblax.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${ZORBLAX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package: cpack -G DEB in the build directory, after building.
# Packaging and installing do not rebuild everything first: that would also
# refresh the tests' data copy under tests that may be running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(ZORBLAX_PACKAGE_MAINTAINER "Zorblax developers <zorblax@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorblax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D falling-block puzzle game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORBLAX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "Seven kinds of four-cell bricks fall into a walled field of 10 x 20 cells,
drawn as spinning, sphere-mapped, translucent cubes, with music, sound
effects, a 3D main menu and a high-score table kept for each player.")
# The libraries the game links, as found by dpkg-shlibdeps (from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
