#!/usr/bin/env bash
# Builds the asset generator and writes the game's pictures and font into data/.
#   ASSETGEN_BUILD_DIR   build directory (default: <repo>/build-assetgen)
#   ASSETGEN_DATA_DIR    output directory (default: <repo>/data)
#   ASSETGEN_PREVIEW_DIR if set, PNG previews of every picture are written there too
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ASSETGEN_BUILD_DIR:-$repo/build-assetgen}"
data_dir="${ASSETGEN_DATA_DIR:-$repo/data}"
preview_dir="${ASSETGEN_PREVIEW_DIR:-}"

source "$repo/tools/lib/packages.sh"
install_missing_packages cmake g++ make pkg-config libfreetype-dev libjpeg-dev zlib1g-dev \
    fonts-dejavu-core fonts-dejavu-extra

cmake -S "$repo/tools/assetgen" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j"$(nproc)"
# The check that data/ holds what the generator writes comes after the writing.
(cd "$build_dir" && ctest --output-on-failure -E committed_assets_are_fresh)

mkdir -p "$data_dir"
if [[ -n "$preview_dir" ]]; then
    mkdir -p "$preview_dir"
    "$build_dir/assetgen" "$data_dir" "$preview_dir"
else
    "$build_dir/assetgen" "$data_dir"
fi
# Twice the same pictures: a generator that is not deterministic fails here.
if [[ $data_dir -ef $repo/data ]]; then
    (cd "$build_dir" && ctest --output-on-failure -R committed_assets_are_fresh)
fi
