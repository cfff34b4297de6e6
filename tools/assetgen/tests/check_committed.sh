#!/usr/bin/env bash
# Writes every asset afresh into a temporary folder and compares each, byte for
# byte, with the committed file of the same name.
# Usage: check_committed.sh ASSETGEN DATA_DIR
set -euo pipefail
assetgen=$1
data=$2
fresh=$(mktemp -d)
trap 'rm -rf -- "$fresh"' EXIT
"$assetgen" "$fresh" >/dev/null
status=0
count=0
for file in "$fresh"/*; do
    name=$(basename "$file")
    count=$((count + 1))
    if ! cmp -s "$file" "$data/$name"; then
        echo "$data/$name differs from what the generator writes now: run tools/make_assets.sh" >&2
        status=1
    fi
done
if ((count == 0)); then
    echo "the generator wrote nothing" >&2
    status=1
fi
exit "$status"
