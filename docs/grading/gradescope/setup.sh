#!/usr/bin/env bash
# Gradescope runs this once, as root, while it builds the autograder's
# image: it installs the Debian package of dodar that came in the zip with
# this script. AUTOGRADER_ROOT (default /autograder) is for trying it
# elsewhere.
set -euo pipefail

source_dir=${AUTOGRADER_ROOT:-/autograder}/source
cd "$source_dir"

shopt -s nullglob
packages=(./dodar_*.deb)
if [[ ${#packages[@]} -ne 1 ]]; then
  echo "setup.sh: the zip must hold exactly one dodar_*.deb next to setup.sh;" \
    "$source_dir holds ${#packages[@]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
# The "./" makes apt-get read the file instead of looking for a package of
# that name; the package brings gcc along, which --test does not use.
apt-get install -y "${packages[0]}"
