# shellcheck shell=bash
# Sourced by the scripts that install the Debian packages they need.
#   source tools/lib/packages.sh; install_missing_packages PACKAGE...
# Installs the packages that are not installed yet with apt-get, through sudo
# unless already root. The package lists are refreshed first, and only when
# something is missing, so a machine that has everything is left untouched.

install_missing_packages() {
    local package installed missing=()
    # One query for them all: each dpkg-query call reads the whole status
    # database, which alone took seconds of ./play.sh's start on a busy machine.
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
        awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
    for package in "$@"; do
        if ! grep -qxF -- "$package" <<<"$installed"; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0

    echo "Installing missing packages: ${missing[*]}"
    local asRoot=()
    if [[ $(id -u) -ne 0 ]]; then
        asRoot=(sudo)
    fi
    "${asRoot[@]}" apt-get update -q &&
        "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}"
}
