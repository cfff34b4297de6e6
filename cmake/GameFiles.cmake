# The game's own files, by name, and the launcher that plays them in a player's
# directory.
#
# Everything that takes the game's files takes them from ZORBLAX_GAME_FILES,
# never as the whole data/ folder: the install rules, the tests' copy, the
# window tests' and the benchmarks' game folders (through the shared game
# process starter) and ./play.sh. A player's files may sit in data/ from an
# older checkout (data.dat, its lock, journals, temporaries after a kill), and
# none of them may be installed or copied.

# What the game opens from its working directory. "data.dat" is each player's
# own file and the icon (data/zorblax.png) is for the desktop, so neither is here.
set(ZORBLAX_GAME_FILES
  transFont.tle redBlock.jpg chrome.jpg menu3.jpg hud.tga
  jazzy.mp3 lineRemoved.wav 4_linesRemoved.wav boardDied.wav brickRotate.wav
  brickDie.wav brickFall.wav menu.wav select.wav
  # The idle menu's demo, a link to a committed journal: that game ships as it was recorded.
  demo.zbj)
set(ZORBLAX_GAME_FILES_SOURCE ${CMAKE_SOURCE_DIR}/data)
foreach(name IN LISTS ZORBLAX_GAME_FILES)
  if(NOT EXISTS ${ZORBLAX_GAME_FILES_SOURCE}/${name})
    message(FATAL_ERROR "The game's file ${name} is not in ${ZORBLAX_GAME_FILES_SOURCE}")
  endif()
endforeach()

# One name a line, for the scripts (the install test, the benchmark). Written
# only when it changes, so nothing that depends on it is rebuilt for nothing.
set(ZORBLAX_GAME_FILES_LIST ${CMAKE_BINARY_DIR}/game-files.txt)
string(REPLACE ";" "\n" gameFileLines "${ZORBLAX_GAME_FILES}")
file(CONFIGURE OUTPUT ${ZORBLAX_GAME_FILES_LIST} CONTENT "${gameFileLines}\n" @ONLY)

# zorblax_launcher(OUTPUT LAUNCHER_DIR GAME DATA_DIR GAME_DIR_NAME): writes to
# OUTPUT a launcher from packaging/zorblax.in that, run from LAUNCHER_DIR,
# starts GAME in $XDG_DATA_HOME/GAME_DIR_NAME with the files of DATA_DIR linked
# in. The launcher knows GAME and DATA_DIR relative to itself, so an
# installation moved with DESTDIR or --prefix still works.
function(zorblax_launcher output launcherDir game dataDir gameDirName)
  file(RELATIVE_PATH ZORBLAX_LAUNCHER_TO_GAME ${launcherDir} ${game})
  file(RELATIVE_PATH ZORBLAX_LAUNCHER_TO_DATA ${launcherDir} ${dataDir})
  set(ZORBLAX_GAME_DIR_NAME ${gameDirName})
  # configure_file keeps the template's mode; copying sets the launcher's own.
  get_filename_component(outputDir ${output} DIRECTORY)
  get_filename_component(outputName ${output} NAME)
  set(staged ${CMAKE_BINARY_DIR}/CMakeFiles/launchers/${gameDirName}/${outputName})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zorblax.in ${staged} @ONLY)
  file(COPY ${staged} DESTINATION ${outputDir} FILE_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# ./play.sh: the game's files linked by name into build/game-files/, and a
# launcher, build/play/zorblax, that plays the built game the way the installed
# launcher plays the installed one, in $XDG_DATA_HOME/zorblax-dev (by default
# ~/.local/share/zorblax-dev). The links lead to data/, so a file made again
# there is played at once. A link is never removed and made again (a running
# game may be about to open it), only made when missing or dropped when its
# file has left the list.
set(ZORBLAX_DEV_DATA_DIR ${CMAKE_BINARY_DIR}/game-files)
file(MAKE_DIRECTORY ${ZORBLAX_DEV_DATA_DIR})
file(GLOB linkedBefore LIST_DIRECTORIES true ${ZORBLAX_DEV_DATA_DIR}/*)
foreach(link IN LISTS linkedBefore)
  get_filename_component(name ${link} NAME)
  if(NOT name IN_LIST ZORBLAX_GAME_FILES)
    file(REMOVE ${link})
  endif()
endforeach()
foreach(name IN LISTS ZORBLAX_GAME_FILES)
  if(NOT EXISTS ${ZORBLAX_DEV_DATA_DIR}/${name})
    file(CREATE_LINK ${ZORBLAX_GAME_FILES_SOURCE}/${name} ${ZORBLAX_DEV_DATA_DIR}/${name} SYMBOLIC)
  endif()
endforeach()
zorblax_launcher(${CMAKE_BINARY_DIR}/play/zorblax ${CMAKE_BINARY_DIR}/play
  ${CMAKE_BINARY_DIR}/zorblax ${ZORBLAX_DEV_DATA_DIR} zorblax-dev)

# The game started as a child process in a temporary copy of its files, for the
# window tests' harness and the benchmarks that measure the game from outside:
# one starter, so both run the game the same way. Built only for them.
add_library(zorblax_game_start STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/harness/game_start.cpp)
target_include_directories(zorblax_game_start PUBLIC ${CMAKE_SOURCE_DIR})
list(JOIN ZORBLAX_GAME_FILES "," gameFilesJoined)
target_compile_definitions(zorblax_game_start PRIVATE
  ZORBLAX_GAME_FILES="${gameFilesJoined}"
  ZORBLAX_DATA_DIR="${ZORBLAX_GAME_FILES_SOURCE}")
