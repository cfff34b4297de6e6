# Installation and the Debian package.
#
# An installed game keeps its files read-only under the prefix and is started
# through a launcher that runs it in the player's own game directory, where the
# high scores live. Layout under the prefix (/usr for the package), with the
# places Debian's policy gives games:
#   games/zorblax                      the launcher, on the PATH
#   libexec/zorblax/zorblax            the game itself, started only by the launcher
#   share/games/zorblax/               the files the game reads
#   share/applications/zorblax.desktop, share/icons/hicolor/128x128/apps/zorblax.png
#   share/metainfo/<id>.metainfo.xml   the software-centre entry
#   share/man/man6/zorblax.6.gz
#   share/doc/zorblax/                 copyright and changelog.Debian.gz
#   share/lintian/overrides/zorblax    the lintian tags that do not apply, with reasons
# An install onto this machine (no DESTDIR) lists what it put there in the build
# directory, one list per prefix, for uninstall.cmake.
include(GNUInstallDirs)

set(ZORBLAX_INSTALL_LAUNCHER_DIR games)
set(ZORBLAX_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zorblax)
set(ZORBLAX_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/zorblax)

set(ZORBLAX_PACKAGE_MAINTAINER "Zorblax developers <zorblax@example.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(ZORBLAX_HOMEPAGE "https://zorblax.example.org"
  CACHE STRING "Where the project publishes the game and its screenshot (no trailing slash)")
set(ZORBLAX_APPSTREAM_ID org.example.zorblax)

# The launcher, on the PATH, plays the installed game in the player's own
# directory, $XDG_DATA_HOME/zorblax.
zorblax_launcher(${CMAKE_BINARY_DIR}/packaging/zorblax
  ${CMAKE_INSTALL_PREFIX}/${ZORBLAX_INSTALL_LAUNCHER_DIR}
  ${CMAKE_INSTALL_PREFIX}/${ZORBLAX_INSTALL_GAME_DIR}/zorblax
  ${CMAKE_INSTALL_PREFIX}/${ZORBLAX_INSTALL_DATA_DIR} zorblax)
# The manual page names the version of the project.
configure_file(${CMAKE_SOURCE_DIR}/packaging/zorblax.6
  ${CMAKE_BINARY_DIR}/packaging/zorblax.6 @ONLY)
set(ZORBLAX_METAINFO ${CMAKE_BINARY_DIR}/packaging/${ZORBLAX_APPSTREAM_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/zorblax.metainfo.xml.in ${ZORBLAX_METAINFO} @ONLY)

# Debian wants manual pages and changelogs compressed, without a name or time
# stamp in the header.
find_program(ZORBLAX_GZIP gzip REQUIRED)
set(ZORBLAX_COMPRESSED_FILES)
function(zorblax_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZORBLAX_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
  set(ZORBLAX_COMPRESSED_FILES ${ZORBLAX_COMPRESSED_FILES} ${output} PARENT_SCOPE)
endfunction()
set(ZORBLAX_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/zorblax.6.gz)
zorblax_compress(${CMAKE_BINARY_DIR}/packaging/zorblax.6 ${ZORBLAX_MAN_PAGE})
set(ZORBLAX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
zorblax_compress(${CMAKE_SOURCE_DIR}/packaging/changelog ${ZORBLAX_CHANGELOG})
add_custom_target(zorblax_compressed_docs ALL DEPENDS ${ZORBLAX_COMPRESSED_FILES})

# Directories made by installing, and so in the package, are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ZORBLAX_INSTALL_DESKTOP_DIR ${CMAKE_INSTALL_DATADIR}/applications)
set(ZORBLAX_INSTALL_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
set(ZORBLAX_INSTALL_METAINFO_DIR ${CMAKE_INSTALL_DATADIR}/metainfo)
set(ZORBLAX_INSTALL_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man6)
set(ZORBLAX_INSTALL_LINTIAN_DIR ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
set(ZORBLAX_INSTALL_FOLDERS ${ZORBLAX_INSTALL_LAUNCHER_DIR} ${ZORBLAX_INSTALL_GAME_DIR}
  ${ZORBLAX_INSTALL_DATA_DIR} ${ZORBLAX_INSTALL_DESKTOP_DIR} ${ZORBLAX_INSTALL_ICON_DIR}
  ${ZORBLAX_INSTALL_METAINFO_DIR} ${ZORBLAX_INSTALL_MAN_DIR} ${CMAKE_INSTALL_DOCDIR}
  ${ZORBLAX_INSTALL_LINTIAN_DIR})

# First of all rules: the folders, the prefix's own included, that this install is about to
# make, for the uninstall to remove again once they are empty (the list is written at the end).
install(CODE "set(zorblaxFolders \"${ZORBLAX_INSTALL_FOLDERS}\")")
install(CODE [[
  set(zorblaxNewFolders)
  foreach(zorblaxFolder IN LISTS zorblaxFolders)
    set(zorblaxPath "${CMAKE_INSTALL_PREFIX}/${zorblaxFolder}")
    while(NOT EXISTS "${zorblaxPath}")
      get_filename_component(zorblaxPath "${zorblaxPath}" ABSOLUTE)
      list(APPEND zorblaxNewFolders "${zorblaxPath}/")
      get_filename_component(zorblaxPath "${zorblaxPath}" DIRECTORY)
    endwhile()
  endforeach()
]])

install(TARGETS zorblax RUNTIME DESTINATION ${ZORBLAX_INSTALL_GAME_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/zorblax DESTINATION ${ZORBLAX_INSTALL_LAUNCHER_DIR})
# The game's files by name (cmake/GameFiles.cmake): never a player's file left in data/.
# A file that is a link in data/ (demo.zbj) is installed as the file it leads to.
foreach(name IN LISTS ZORBLAX_GAME_FILES)
  file(REAL_PATH ${ZORBLAX_GAME_FILES_SOURCE}/${name} installedGameFile)
  install(FILES ${installedGameFile} DESTINATION ${ZORBLAX_INSTALL_DATA_DIR} RENAME ${name})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zorblax.desktop DESTINATION ${ZORBLAX_INSTALL_DESKTOP_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/zorblax.png DESTINATION ${ZORBLAX_INSTALL_ICON_DIR})
install(FILES ${ZORBLAX_METAINFO} DESTINATION ${ZORBLAX_INSTALL_METAINFO_DIR})
install(FILES ${ZORBLAX_MAN_PAGE} DESTINATION ${ZORBLAX_INSTALL_MAN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${ZORBLAX_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${ZORBLAX_INSTALL_LINTIAN_DIR} RENAME zorblax)

# What an install put onto this machine, for the uninstall: install_manifest.txt
# will not do, since cpack's own install into its staging folder writes it over
# with the package's /usr paths. The list is kept per prefix and only when no
# DESTDIR is set (cpack sets one), and a second install adds to it. This rule
# comes last, so every file installed is listed by then.
set(ZORBLAX_INSTALLED_FILES_PREFIX ${CMAKE_BINARY_DIR}/installed_files)
install(CODE "set(zorblaxListStem \"${ZORBLAX_INSTALLED_FILES_PREFIX}\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    # The same name for /opt/z, /opt/z/ and /opt/y/../z, as uninstall.cmake makes it.
    get_filename_component(zorblaxPrefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    string(MAKE_C_IDENTIFIER "${zorblaxPrefix}" zorblaxPrefixName)
    set(zorblaxList "${zorblaxListStem}${zorblaxPrefixName}.txt")
    # Files, then the folders this install made, each with a trailing slash.
    set(zorblaxFiles ${CMAKE_INSTALL_MANIFEST_FILES} ${zorblaxNewFolders})
    if(EXISTS "${zorblaxList}")
      file(STRINGS "${zorblaxList}" zorblaxEarlier)
      list(APPEND zorblaxFiles ${zorblaxEarlier})
    endif()
    list(REMOVE_DUPLICATES zorblaxFiles)
    list(JOIN zorblaxFiles "
" zorblaxText)
    file(WRITE "${zorblaxList}" "${zorblaxText}
")
    message(STATUS "Listed for the uninstall: ${zorblaxList}")
  endif()
]])
configure_file(${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in ${CMAKE_BINARY_DIR}/uninstall.cmake
  @ONLY)

# The Debian package: cpack -G DEB in the build directory, after building.
# Packaging and installing do not rebuild everything first: that would also
# refresh the tests' data copy under tests that may be running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorblax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D falling-block puzzle game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORBLAX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZORBLAX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION "Seven kinds of four-cell bricks fall into a walled field of 10 x 20 cells,
drawn as spinning, sphere-mapped, translucent cubes, with music, sound
effects, a 3D main menu and a high-score table kept for each player.")
# The libraries the game links, as found by dpkg-shlibdeps (from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
