#!/usr/bin/env bash
# Installs what is missing, builds the toolkit (release) and runs the
# example: build a mechanism, convert it, write its file and read it back.
# FYRNIS_JOBS sets how many build jobs run at once (default: nproc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFYRNIS_BUILD_TESTS=OFF -DFYRNIS_BUILD_EXAMPLES=ON
cmake --build "$build" -j "${FYRNIS_JOBS:-$(nproc)}" --target fyrnis_example
# The file goes to build/release/example-output unless a folder is given.
"$build/examples/fyrnis_example" "${1:-$build/example-output}"
