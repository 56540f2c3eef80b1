#!/usr/bin/env bash
# Builds the Debian package of the Linux program into the preset's build folder
# (vardex_<version>_<arch>.deb) and prints its name. The test command checks it with dpkg-deb
# and lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh >&2
preset=${VARDEX_PRESET:-default}
folder=build
[ "$preset" = default ] || folder=build-$preset
cmake --preset "$preset" >&2
cmake --build --preset "$preset" --target vardex install_data >&2
(cd "$folder" && cpack -G DEB >&2)
ls "$folder"/vardex_*.deb | tail -n 1
