#!/usr/bin/env bash
# Builds the Debian package of the Linux program into build/ (vardex_<version>_<arch>.deb) and
# prints its name. The test command checks it with dpkg-deb; lintian checks it too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh >&2
preset=${VARDEX_PRESET:-default}
cmake --preset "$preset" >&2
cmake --build --preset "$preset" --target vardex install_data >&2
(cd build && cpack -G DEB >&2)
ls build/vardex_*.deb | tail -n 1
