#!/usr/bin/env bash
# Fails when a layer's library refers to a symbol that only a higher layer's
# library defines: such a reference would tie the layers together at link time
# however clean their includes are.
# Usage: check_link_references.sh LIBRARY_DIR LAYER... (lowest first)
set -euo pipefail

dir=$1
shift
layers=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for layer in "${layers[@]}"; do
    library=$dir/libzorblax_$layer.a
    [[ -f $library ]] || { echo "missing $library" >&2; exit 1; }
    nm --defined-only --extern-only "$library" 2>/dev/null | awk 'NF == 3 { print $3 }' |
        sort -u >"$scratch/$layer.defined"
    nm --undefined-only "$library" 2>/dev/null | awk '{ print $NF }' | sort -u >"$scratch/$layer.used"
done

found=0
for ((low = 0; low < ${#layers[@]}; ++low)); do
    for ((high = low + 1; high < ${#layers[@]}; ++high)); do
        while read -r symbol; do
            echo "${layers[low]} uses $(c++filt "$symbol"), defined by ${layers[high]}"
            found=1
        done < <(comm -12 "$scratch/${layers[low]}.used" "$scratch/${layers[high]}.defined")
    done
done
if ((found == 0)); then
    echo "no layer refers to a higher one: ${layers[*]}"
fi
exit "$found"
