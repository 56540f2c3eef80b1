#!/usr/bin/env bash
# Checks that the C++ files are as clang-format (the repository's .clang-format) writes them:
# the files changed since the given commit, or every tracked one. Prints the files that are not.
#   scripts/check-format.sh [commit]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=$(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  files=$(git ls-files '*.cpp' '*.h')
fi
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files 2>/dev/null; then
  echo "Not formatted (run clang-format -i on them):" >&2
  for file in $files; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "  $file" >&2
  done
  exit 1
fi
