#!/usr/bin/env bash
# Fails, listing them, when clang-format would change any of the project's C
# and C++ files under the repository's .clang-format. Its settings were
# chosen with Debian bookworm's clang-format (version 14); another version may
# lay a few lines out otherwise. CLANG_FORMAT names another binary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null 2>&1; then
  echo "$format is missing: apt-get install clang-format" >&2
  exit 2
fi

jobs="$(nproc)"
((jobs > 4)) && jobs=4
unformatted="$(git ls-files -z -- '*.h' '*.c' '*.cpp' |
  xargs -0 -n 1 -P "$jobs" sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$format" |
  sort)"
if [ -n "$unformatted" ]; then
  echo "clang-format would change these files ($format -i FILE... formats them):"
  echo "$unformatted"
  exit 1
fi
echo "Every C and C++ file is formatted."
