#!/usr/bin/env bash
# Formats the C++ sources with the committed .clang-format.
#   scripts/format.sh              formats every *.cpp and *.h under src, tools,
#                                  tests, bench and fuzz, tracked or new (not ignored)
#   scripts/format.sh FILE...      formats just these
#   scripts/format.sh --check ...  changes nothing; lists the files that are not
#                                  formatted and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi

if ! command -v clang-format >/dev/null; then
  echo "format.sh: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 2
fi

files=()
if [ $# -gt 0 ]; then
  files=("$@")
else
  if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Tracked files and new ones alike, but nothing git ignores.
    list() { git ls-files -z --cached --others --exclude-standard -- src tools tests bench fuzz; }
  else
    # A copy of the tree without its history: the build directories sit
    # beside these folders, never inside them.
    list() { find src tools tests bench fuzz -type f -print0; }
  fi
  while IFS= read -r -d '' f; do
    # A file deleted but not yet committed is still listed by git.
    case "$f" in *.cpp | *.h) [ -f "$f" ] && files+=("$f") ;; esac
  done < <(list | sort -z)
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ $check -eq 0 ]; then
  clang-format -i --style=file -- "${files[@]}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror --style=file -- "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted (scripts/format.sh FILE... formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
