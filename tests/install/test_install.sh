#!/usr/bin/env bash
# Installs the game into a scratch root, plays it through the installed launcher
# as a player with an empty home on a private Xvfb, and builds and inspects the
# Debian package. Nothing is installed on the machine itself.
# Usage: test_install.sh BUILD_DIR SOURCE_DIR VERSION   (VERSION: the project's)
set -uo pipefail

if (($# != 3)); then
    echo "usage: $0 BUILD_DIR SOURCE_DIR VERSION" >&2
    exit 2
fi
BUILD_DIR=$(cd -- "$1" && pwd) || exit 2
SOURCE_DIR=$(cd -- "$2" && pwd) || exit 2
readonly BUILD_DIR SOURCE_DIR VERSION=$3
# shellcheck source=tools/lib/xvfb.sh
source "$SOURCE_DIR/tools/lib/xvfb.sh"

readonly PREFIX=/usr
readonly SCORE_FILE=data.dat
readonly SCORE_FILE_BYTES=200
readonly ICON_SIZE=128
readonly STATUS_BAD_ARGUMENT=2
readonly STATUS_BAD_FILE=1
readonly STATUS_LAUNCH_FAILURE=3
readonly START_TIMEOUT_S=30
readonly EXIT_TIMEOUT_S=10
readonly POLL_S=0.2
readonly APPSTREAM_ID=org.example.zorblax
readonly SCREEN=640x480x24
readonly DRAWN_MEAN=0.02 # mean grey level above which the screen shows a picture
readonly MAN_CHECK_WIDTH=80
readonly MAN_READ_WIDTH=400 # wide enough that no line of the page is broken or hyphenated

scratch=$(mktemp -d) || exit 1
readonly scratch
gamePid=
plantedFiles=()
failures=0

cleanup() {
    removePlanted
    [[ -n $gamePid ]] && kill -KILL "$gamePid" 2>/dev/null
    stop_private_xvfb
    rm -rf -- "$scratch"
}
trap cleanup EXIT

die() {
    echo "FATAL: $*" >&2
    exit 1
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

# check DESCRIPTION COMMAND...: one named check; the command's success is the verdict.
check() {
    local what=$1
    shift
    if "$@"; then
        pass "$what"
    else
        fail "$what"
    fi
}

# waitFor TIMEOUT_S COMMAND...: polls until the command succeeds.
waitFor() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep "$POLL_S"
    done
}

sameLines() { # EXPECTED_FILE ACTUAL_FILE
    diff -u --label expected --label actual "$1" "$2" >&2
}

contains() { # FILE TEXT
    grep -qF -- "$2" "$1"
}

namesIn() { # DIR: the names of everything in it, sorted
    find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort
}

fileSize() {
    stat -c %s -- "$1"
}

# The player: a clean environment with the staged launcher on the PATH, the way
# a desktop session starts "Exec=zorblax". Changes to the environment come
# first: NAME=VALUE sets a variable, -NAME removes it. Sets status, out and err.
readonly HOME_DIR=$scratch/home
readonly DATA_HOME=$scratch/xdg-data
runPlayer() { # [NAME=VALUE | -NAME]... -- ARGS...
    local -A environment=([PATH]="$installed/games:/usr/bin:/bin" [HOME]="$HOME_DIR"
        [XDG_DATA_HOME]="$DATA_HOME" [SDL_AUDIODRIVER]=dummy)
    while [[ $1 != -- ]]; do
        if [[ $1 == -* ]]; then
            unset "environment[${1#-}]"
        else
            environment[${1%%=*}]=${1#*=}
        fi
        shift
    done
    shift
    local settings=() name
    for name in "${!environment[@]}"; do
        settings+=("$name=${environment[$name]}")
    done
    out=$scratch/player.out
    err=$scratch/player.err
    env -i "${settings[@]}" zorblax "$@" >"$out" 2>"$err" </dev/null
    status=$?
}

showPlayerOutput() {
    echo "--- stdout:" >&2
    cat -- "$out" >&2
    echo "--- stderr:" >&2
    cat -- "$err" >&2
}

# --- The install rules -------------------------------------------------------

# The game's files, by name, as cmake/GameFiles.cmake lists them for the build.
mapfile -t runtimeFiles <"$BUILD_DIR/game-files.txt"
((${#runtimeFiles[@]} > 0)) || die "no game files listed in $BUILD_DIR/game-files.txt"

# A player's files in data/, as an older ./play.sh left them there: the install
# rules must take the game's files by name and leave these out. Only files made
# here are removed again; a real player's data.dat is left as it is.
plantedFiles=()
plant() { # NAME_OR_TEMPLATE
    local made
    if [[ $1 == *XXXXXX* ]]; then
        made=$(mktemp "$SOURCE_DIR/data/$1") || return 1
    else
        made=$SOURCE_DIR/data/$1
        [[ -e $made ]] && return 0
        (set -o noclobber && : >"$made") || return 1
    fi
    plantedFiles+=("$made")
    printf 'a player file\n' >"$made"
}
for name in data.dat data.dat.lock data.dat.XXXXXX journal-XXXXXX.zbj; do
    plant "$name" || echo "note: cannot put a player's file $name in $SOURCE_DIR/data" >&2
done
removePlanted() {
    ((${#plantedFiles[@]} == 0)) || rm -f -- "${plantedFiles[@]}"
}

root=$scratch/root
DESTDIR=$root cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; removePlanted; die "cmake --install failed"; }
readonly installed=$root$PREFIX
readonly dataDir=$installed/share/games/zorblax

executables=(games/zorblax libexec/zorblax/zorblax)
expectedFiles=("${executables[@]}" share/applications/zorblax.desktop
    "share/icons/hicolor/${ICON_SIZE}x${ICON_SIZE}/apps/zorblax.png"
    "share/metainfo/$APPSTREAM_ID.metainfo.xml"
    share/man/man6/zorblax.6.gz share/doc/zorblax/copyright share/doc/zorblax/changelog.Debian.gz
    share/lintian/overrides/zorblax)
for name in "${runtimeFiles[@]}"; do
    expectedFiles+=("share/games/zorblax/$name")
done
printf '%s\n' "${expectedFiles[@]}" | sort >"$scratch/expected-files"

(cd "$installed" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed-files"
check "the install rules install exactly the game, its launcher, data, desktop entry, icon, metainfo, manual and documents" \
    sameLines "$scratch/expected-files" "$scratch/installed-files"

modesRight=true
for path in "${expectedFiles[@]}"; do
    [[ -e $installed/$path ]] || continue
    want=644
    [[ " ${executables[*]} " == *" $path "* ]] && want=755
    mode=$(stat -c %a -- "$installed/$path")
    if [[ $mode != "$want" ]]; then
        echo "$path has mode $mode, expected $want" >&2
        modesRight=false
    fi
done
check "programs are executable and everything else is read-only for players" $modesRight

sameData=true
for name in "${runtimeFiles[@]}"; do
    cmp -s -- "$SOURCE_DIR/data/$name" "$dataDir/$name" || {
        echo "$name differs from data/$name" >&2
        sameData=false
    }
done
check "the installed data files are the ones in data/" $sameData

# The list is the game's whole share of data/: every committed file but the icon.
if committed=$(git -C "$SOURCE_DIR/data" ls-files 2>/dev/null) && [[ -n $committed ]]; then
    check "the game's files are every committed file of data/ but the icon" sameLines \
        <(printf '%s\n' "${runtimeFiles[@]}" zorblax.png | sort) <(sort <<<"$committed")
fi

# The tests' copy of the game's files is made by name as well.
check "the tests' data copy holds exactly the game's files" sameLines \
    <(printf '%s\n' "${runtimeFiles[@]}" | sort) <(namesIn "$BUILD_DIR/testdata")

# ./play.sh's launcher: the built game in \$XDG_DATA_HOME/zorblax-dev, with
# links to the game's files of data/ and nothing else of data/.
devHome=$scratch/dev-data
XDG_DATA_HOME=$devHome SDL_AUDIODRIVER=dummy "$BUILD_DIR/play/zorblax" --help >"$scratch/dev.out" 2>&1
check "./play.sh's launcher runs the built game" test $? -eq 0
devLinksRight() {
    local name
    for name in "${runtimeFiles[@]}"; do
        [[ -L $devHome/zorblax-dev/$name &&
            $(readlink -f -- "$devHome/zorblax-dev/$name") == "$(readlink -f -- "$SOURCE_DIR/data/$name")" ]] ||
            { echo "$devHome/zorblax-dev/$name is not a link to data/$name" >&2 && return 1; }
    done
}
check "./play.sh's launcher links the game's files of data/ into \$XDG_DATA_HOME/zorblax-dev" devLinksRight
check "./play.sh's launcher links nothing else" sameLines \
    <(printf '%s\n' "${runtimeFiles[@]}" | sort) <(namesIn "$devHome/zorblax-dev")
removePlanted
plantedFiles=()

# --- Desktop entry and icon --------------------------------------------------

desktopEntry=$installed/share/applications/zorblax.desktop
check "the desktop entry passes desktop-file-validate" desktop-file-validate "$desktopEntry"
check "the desktop entry starts the launcher by name" grep -qx 'Exec=zorblax' "$desktopEntry"
check "the desktop entry names the installed icon" grep -qx 'Icon=zorblax' "$desktopEntry"
check "the desktop entry opens no terminal" grep -qx 'Terminal=false' "$desktopEntry"

isPngOfSize() { # FILE WIDTH HEIGHT: the signature, then the header's big-endian width and height
    cmp -s -n 8 -- "$1" <(printf '\x89PNG\r\n\x1a\n') &&
        od -An -tu1 -j16 -N8 -- "$1" | awk -v width="$2" -v height="$3" '{
            exit !($1 * 16777216 + $2 * 65536 + $3 * 256 + $4 == width &&
                   $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 == height) }'
}
icon=$installed/share/icons/hicolor/${ICON_SIZE}x${ICON_SIZE}/apps/zorblax.png
check "the icon is a ${ICON_SIZE}x${ICON_SIZE} PNG picture" isPngOfSize "$icon" "$ICON_SIZE" "$ICON_SIZE"

# --- Software-centre entry, copyright and changelog -----------------------------

metainfo=$installed/share/metainfo/$APPSTREAM_ID.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/appstream.log" 2>&1
appstreamStatus=$?
check "appstreamcli validate accepts the metainfo" test "$appstreamStatus" -eq 0
# validate-tree also checks the metainfo against the installed desktop entry.
appstreamcli validate-tree --no-net "$root" >>"$scratch/appstream.log" 2>&1
treeStatus=$?
check "appstreamcli validate-tree accepts the installed tree" test "$treeStatus" -eq 0
((appstreamStatus == 0 && treeStatus == 0)) || cat "$scratch/appstream.log" >&2
check "the metainfo launches the installed desktop entry" \
    contains "$metainfo" '<launchable type="desktop-id">zorblax.desktop</launchable>'
check "the metainfo's latest release is the project's version" \
    test "$(grep -m 1 -o '<release version="[^"]*"' "$metainfo")" == "<release version=\"$VERSION\""
check "the metainfo names a screenshot" grep -q '<image[^>]*>https://[^<]*\.png</image>' "$metainfo"

docDir=$installed/share/doc/zorblax
check "the copyright file is machine-readable and covers every licence it names" \
    perl "$SOURCE_DIR/tests/install/check_copyright.pl" "$docDir/copyright" "$SOURCE_DIR"
glyphLicenceGiven() { # the paragraph naming the tile font (paragraphs are split at blank lines)
    awk -v RS= '/^Files:[^\n]*data\/transFont\.tle/' "$docDir/copyright" | grep -q '^License:.*Bitstream-Vera'
}
check "the copyright file gives the DejaVu glyphs' licence for the tile font" glyphLicenceGiven
check "the copyright file holds the licence of LICENSE" \
    grep -qF "$(sed -n '/^Permission/{p;q}' "$SOURCE_DIR/LICENSE")" "$docDir/copyright"
# The latest changelog entry is the version the package will carry.
changelogVersion=$(gzip -dc "$docDir/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
check "the changelog's latest entry is for version $VERSION (got '$changelogVersion')" \
    test "${changelogVersion%-*}" == "$VERSION"

# --- Manual page -------------------------------------------------------------

manPage=$installed/share/man/man6/zorblax.6.gz
LC_ALL=C.UTF-8 MANWIDTH=$MAN_CHECK_WIDTH man --warnings -l "$manPage" >"$scratch/man.txt" 2>"$scratch/man.err"
manStatus=$?
check "the manual page renders with man -l" test "$manStatus" -eq 0
check "the manual page renders without warnings" test ! -s "$scratch/man.err"
[[ -s $scratch/man.err ]] && cat "$scratch/man.err" >&2

LC_ALL=C.UTF-8 MANWIDTH=$MAN_READ_WIDTH man -l "$manPage" 2>/dev/null | tr -s ' ' >"$scratch/man-wide.txt"
# shellcheck disable=SC2088 # the page names the directory as players write it
for topic in NAME SYNOPSIS OPTIONS CONTROLS FILES "EXIT STATUS" DIAGNOSTICS "Zorblax $VERSION" \
    --windowed --help --version -display -geometry "~/.local/share/zorblax" XDG_DATA_HOME data.dat \
    "not a TileFile, exiting...." "Unable to load JPG File!" \
    "Unable to load TGA File!Error, MB_OK" "Error making new data file..!!" \
    --record --replay --verify last-run.zbj; do
    check "the manual page covers '$topic'" contains "$scratch/man-wide.txt" "$topic"
done

# --- The launcher without a display ------------------------------------------

gameDir=$DATA_HOME/zorblax

linksToInstalledFiles() { # GAME_DIR
    local name
    for name in "${runtimeFiles[@]}"; do
        [[ -L $1/$name && $(readlink -f -- "$1/$name") == "$(readlink -f -- "$dataDir/$name")" ]] ||
            { echo "$1/$name is not a link to the installed file" >&2 && return 1; }
    done
}

runPlayer -- --help
check "--help through the launcher exits with status 0" test "$status" -eq 0
check "--help prints the usage under the launcher's name" contains "$out" "Usage: zorblax [--windowed]"
check "the launcher makes \$XDG_DATA_HOME/zorblax with links to every installed file" \
    linksToInstalledFiles "$gameDir"
((status == 0)) || showPlayerOutput

runPlayer -- --version
check "--version through the launcher exits with status 0" test "$status" -eq 0
check "--version prints the name and the project's version" grep -qx "zorblax $VERSION" "$out"
((status == 0)) || showPlayerOutput

runPlayer -- --no-such-option
check "the game's status for a bad argument passes through the launcher" \
    test "$status" -eq "$STATUS_BAD_ARGUMENT"
check "a bad argument is named on standard error" contains "$err" "unknown option '--no-such-option'"

# A player's own file wins: a broken font of theirs makes the game stop with
# the font's message, which the installed font never gives.
ownFont=$gameDir/transFont.tle
rm -f -- "$ownFont"
printf 'my own font\n' >"$ownFont"
runPlayer -- --windowed
check "a player's own asset file is used instead of the installed one" \
    contains "$out" "not a TileFile, exiting...."
check "the game's fatal status for a bad file passes through the launcher" \
    test "$status" -eq "$STATUS_BAD_FILE"
check "the bad file is named with the reason" contains "$out" "transFont.tle: not a tile font file"
keptAsTheirs() {
    [[ ! -L $ownFont && $(cat -- "$ownFont") == "my own font" ]]
}
check "the launcher leaves the player's own file alone" keptAsTheirs

rm -f -- "$ownFont"
runPlayer -- --help
check "removing the player's file brings back the installed one" linksToInstalledFiles "$gameDir"

rm -f -- "$ownFont" && ln -s -- "$scratch/an-old-installation/transFont.tle" "$ownFont"
runPlayer -- --help
check "a link that leads nowhere is replaced by links to the installed files" \
    linksToInstalledFiles "$gameDir"

# Through a link elsewhere, as when a player links the launcher into ~/bin.
mkdir -p "$scratch/bin" && ln -s -- "$installed/games/zorblax" "$scratch/bin/zorblax"
HOME="$HOME_DIR" XDG_DATA_HOME="$DATA_HOME" "$scratch/bin/zorblax" --help >"$scratch/linked.out" 2>&1
check "the launcher finds the game when started through a link" test $? -eq 0

# A relative XDG_DATA_HOME is ignored, so the game directory falls back to HOME.
mkdir -p "$scratch/elsewhere" "$scratch/other-home"
(cd "$scratch/elsewhere" && env -i PATH="$installed/games:/usr/bin:/bin" HOME="$scratch/other-home" \
    XDG_DATA_HOME=relative/data zorblax --help >/dev/null 2>&1)
check "with a relative XDG_DATA_HOME the game directory is under HOME" \
    linksToInstalledFiles "$scratch/other-home/.local/share/zorblax"
check "a relative XDG_DATA_HOME creates nothing in the working directory" \
    test ! -e "$scratch/elsewhere/relative"

# Cases where there is no game directory: name | environment | message expected.
printf 'not a directory\n' >"$scratch/a-file"
mkdir -p "$scratch/data-with-file" && printf 'not a directory\n' >"$scratch/data-with-file/zorblax"
failureCases=(
    "under a file|XDG_DATA_HOME=$scratch/a-file/data|cannot create the game directory $scratch/a-file/data/zorblax: Not a directory"
    "a file in its place|XDG_DATA_HOME=$scratch/data-with-file|cannot use $scratch/data-with-file/zorblax as the game directory: it exists and is not a directory"
    "neither variable set|-HOME -XDG_DATA_HOME|neither XDG_DATA_HOME nor HOME is set, so there is no place for the game directory"
)
for case in "${failureCases[@]}"; do
    IFS='|' read -r name environment message <<<"$case"
    read -ra settings <<<"$environment"
    runPlayer "${settings[@]}" -- --help
    check "no game directory ($name): the launcher fails with its own status" \
        test "$status" -eq "$STATUS_LAUNCH_FAILURE"
    check "no game directory ($name): the reason is on standard error" \
        grep -qxF "zorblax: $message" "$err"
    check "no game directory ($name): the game is not started" test ! -s "$out"
done

# --- The launcher on a display -----------------------------------------------

start_private_xvfb "$SCREEN" "$scratch" || die "Xvfb did not start"

screenMean() {
    import -display "$DISPLAY" -window root -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}
screenDrawn() {
    awk -v mean="$(screenMean)" -v limit="$DRAWN_MEAN" 'BEGIN { exit !(mean > limit) }'
}
gameRunning() {
    kill -0 "$gamePid" 2>/dev/null
}
scoreFileWritten() {
    [[ -f $gameDir/$SCORE_FILE ]] && (($(fileSize "$gameDir/$SCORE_FILE") == SCORE_FILE_BYTES))
}
# The menu is drawn only after start-up, which loads or creates the score file last.
gameStarted() {
    gameRunning && screenDrawn && scoreFileWritten
}

startGame() { # starts the game as the desktop entry does, with no arguments
    env -i PATH="$installed/games:/usr/bin:/bin" HOME="$HOME_DIR" XDG_DATA_HOME="$DATA_HOME" \
        SDL_AUDIODRIVER=dummy DISPLAY="$DISPLAY" zorblax >"$scratch/game.out" 2>"$scratch/game.err" </dev/null &
    gamePid=$!
}

stopGame() {
    kill -TERM "$gamePid" 2>/dev/null
    waitFor "$EXIT_TIMEOUT_S" eval '! gameRunning' || kill -KILL "$gamePid" 2>/dev/null
    wait "$gamePid" 2>/dev/null
    gamePid=
}

showGameOutput() {
    if gameRunning; then
        echo "--- the game is still running" >&2
    else
        wait "$gamePid"
        echo "--- the game has ended with status $?" >&2
    fi
    echo "--- game stdout:" >&2
    cat -- "$scratch/game.out" >&2
    echo "--- game stderr:" >&2
    cat -- "$scratch/game.err" >&2
}

rm -f -- "$gameDir/$SCORE_FILE"
check "the screen is blank before the game starts" eval '! screenDrawn'
startGame
waitFor "$START_TIMEOUT_S" eval 'gameStarted || ! gameRunning'
gameStarted
started=$?
check "first run: the launcher starts the game, which draws its menu" test "$started" -eq 0
check "first run: the launcher hands over its process to the installed game" \
    test "$(readlink -f "/proc/$gamePid/exe" 2>/dev/null)" == "$(readlink -f "$installed/libexec/zorblax/zorblax")"
((started == 0)) || showGameOutput
stopGame
check "first run: the player's own $SCORE_FILE is created in the game directory" scoreFileWritten
check "first run: $SCORE_FILE is a file of the player's, not a link" test ! -L "$gameDir/$SCORE_FILE"
check "first run: nothing is written among the installed files" test ! -e "$dataDir/$SCORE_FILE"

# Scores of the player's own that the game has not written.
head -c "$SCORE_FILE_BYTES" /dev/zero | tr '\0' 'Z' >"$gameDir/$SCORE_FILE"
cp -- "$gameDir/$SCORE_FILE" "$scratch/scores-before"
check "the screen is blank again once the game has ended" \
    waitFor "$EXIT_TIMEOUT_S" eval '! screenDrawn'
startGame
waitFor "$START_TIMEOUT_S" eval 'gameStarted || ! gameRunning'
gameStarted
started=$?
check "second run: the game starts again" test "$started" -eq 0
((started == 0)) || showGameOutput
stopGame
check "second run: the player's $SCORE_FILE is kept as it was" \
    cmp -s -- "$scratch/scores-before" "$gameDir/$SCORE_FILE"

# --- An install onto the machine, then a package, then the uninstall ---------
# No DESTDIR, as `sudo cmake --install` runs it, under a scratch prefix; another
# program's file waits beside the game's. The package is made in between (below),
# since its own install must not lose what the uninstall needs.
localPrefix=$scratch/local
cmake --install "$BUILD_DIR" --prefix "$localPrefix" >"$scratch/local-install.log" 2>&1 ||
    { cat "$scratch/local-install.log" >&2; die "cmake --install --prefix failed"; }
readonly otherFile=share/games/other/kept
mkdir -p "$localPrefix/${otherFile%/*}" && : >"$localPrefix/$otherFile"
(cd "$localPrefix" && find . ! -type d | sed 's|^\./||' | grep -vxF "$otherFile" | sort) \
    >"$scratch/local-files"
check "the install under a prefix puts there what the DESTDIR install does" \
    sameLines "$scratch/expected-files" "$scratch/local-files"

# --- The Debian package ------------------------------------------------------

packageDir=$scratch/package
(cd "$scratch" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$packageDir") \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; die "cpack -G DEB failed"; }
packages=("$packageDir"/zorblax_*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
    die "cpack made no single zorblax_*.deb"
fi
deb=${packages[0]}

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' >"$scratch/deb-listing"
sed -E 's|^[^ ]+ [^ ]+ \./usr/||' "$scratch/deb-listing" | sort >"$scratch/deb-files"
check "the package holds exactly the installed files, under /usr" \
    sameLines "$scratch/expected-files" "$scratch/deb-files"
ownedByRoot() {
    ! awk '$2 != "root/root"' "$scratch/deb-listing" | grep -q .
}
check "the package's files belong to root" ownedByRoot
packageModesRight=true
while read -r mode _ path; do
    want=-rw-r--r--
    [[ " ${executables[*]} " == *" ${path#./usr/} "* ]] && want=-rwxr-xr-x
    [[ $mode == "$want" ]] || { echo "$path is $mode in the package, expected $want" >&2 && packageModesRight=false; }
done <"$scratch/deb-listing"
check "the package keeps the installed modes" $packageModesRight

check "the package is named zorblax" test "$(dpkg-deb -f "$deb" Package)" == zorblax
check "the package is built for this machine" \
    test "$(dpkg-deb -f "$deb" Architecture)" == "$(dpkg --print-architecture)"
check "the package is filed under games" test "$(dpkg-deb -f "$deb" Section)" == games
packageVersion=$(dpkg-deb -f "$deb" Version)
check "the package's upstream version is the project's" test "${packageVersion%-*}" == "$VERSION"
check "the package's version is the changelog's latest" \
    test "$packageVersion" == "$changelogVersion"

# Lintian: no error and no warning. A tag that stays must be overridden with a reason.
lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$scratch/lintian.log" 2>&1
lintianStatus=$?
check "lintian finds no error and no warning in the package" test "$lintianStatus" -eq 0
grep -v 'running with root privileges' "$scratch/lintian.log" >&2

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Package names only: alternatives and version constraints dropped.
dependencyNames=$(tr ',|' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/ //g' | sort -u)
# What the game links, and the Debian 12 packages that provide it.
libraryCases=(
    "GLUT|libglut3(\.[0-9]+)?"
    "OpenGL|libopengl0|libgl1"
    "GLU|libglu1-mesa|libglu1"
    "JPEG|libjpeg62-turbo"
    "X11|libx11-6"
    "SDL2_mixer|libsdl2-mixer-2\.0-0"
    "the C++ library|libstdc\+\+6"
    "the C library|libc6"
)
for case in "${libraryCases[@]}"; do
    library=${case%%|*}
    check "the package depends on $library" grep -qxE -- "${case#*|}" <<<"$dependencyNames"
done

# Unpacked anywhere, the packaged launcher finds its own game.
dpkg-deb -x "$deb" "$scratch/unpacked" || die "dpkg-deb -x failed"
HOME=$scratch/deb-home XDG_DATA_HOME='' "$scratch/unpacked/usr/games/zorblax" --help >"$scratch/deb-help.out" 2>&1
check "the packaged launcher runs the packaged game" test $? -eq 0
check "the packaged launcher links the packaged files" \
    test "$(readlink -f "$scratch/deb-home/.local/share/zorblax/transFont.tle")" == \
    "$(readlink -f "$scratch/unpacked/usr/share/games/zorblax/transFont.tle")"

apt-get install --simulate "$deb" >"$scratch/apt.log" 2>&1
aptStatus=$?
check "apt-get can install the package on this machine" test "$aptStatus" -eq 0
((aptStatus == 0)) || cat "$scratch/apt.log" >&2

# The uninstall, after the package was made.
uninstall() {
    cmake -DPREFIX="$localPrefix" -P "$BUILD_DIR/uninstall.cmake" >"$scratch/uninstall.log" 2>&1
}
check "the uninstall runs after packaging" uninstall || cat "$scratch/uninstall.log" >&2
leftFiles=$(cd "$localPrefix" && find . ! -type d | sed 's|^\./||')
check "the uninstall removes every installed file and only those" test "$leftFiles" == "$otherFile"
# What the install made goes; the folders that hold the other file stay.
leftFolders=$(cd "$localPrefix" && find . -mindepth 1 -type d | sed 's|^\./||' | sort)
check "the uninstall removes the folders the install made and only those" \
    test "$leftFolders" == "$(printf '%s\n' share share/games share/games/other)"
uninstallRefused() {
    ! uninstall
}
check "a second uninstall fails: nothing is installed there any more" uninstallRefused
contains "$scratch/uninstall.log" "Nothing installed under $localPrefix" ||
    fail "a second uninstall says why it does nothing"

if ((failures > 0)); then
    echo "some checks failed: see the FAIL lines above" >&2
    exit 1
fi
echo "all checks passed"
