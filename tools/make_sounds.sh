#!/usr/bin/env bash
# Regenerates the game's music and sound effects in data/ from the synthesiser in
# tools/soundgen, then checks the results. Everything is synthesised; the output is the same
# byte for byte on every run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-soundgen"
DATA="$ROOT/data"
MUSIC_WAV="$BUILD/jazzy.wav"
DECODED_WAV="$BUILD/jazzy.decoded.wav"

# Debian packages the generator needs: a compiler, CMake and the LAME MP3 encoder.
PACKAGES=(g++ cmake make lame)

source "$ROOT/tools/lib/packages.sh"
install_missing_packages "${PACKAGES[@]}"

cmake -S "$ROOT/tools/soundgen" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2 --target soundgen >/dev/null

mkdir -p "$DATA"
"$BUILD/soundgen" generate "$DATA" "$MUSIC_WAV"

# Constant bit rate, no ID3 tag and no replay-gain analysis: nothing in the file depends on
# when or where it was made.
lame --quiet --nohist -b 128 --cbr -q 2 -m j --resample 44.1 --noreplaygain \
    "$MUSIC_WAV" "$DATA/jazzy.mp3"
lame --quiet --decode "$DATA/jazzy.mp3" "$DECODED_WAV"

"$BUILD/soundgen" verify "$DATA" "$DECODED_WAV"
