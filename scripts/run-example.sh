#!/usr/bin/env bash
# Installs what is missing, builds the toolkit (release) and runs the
# example: build a mechanism, convert it, write and read its files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFYRNIS_BUILD_TESTS=OFF -DFYRNIS_BUILD_EXAMPLES=ON
cmake --build "$build" -j "$(nproc)" --target fyrnis_example
# Files go to build/release/example-output unless a folder is given.
"$build/examples/fyrnis_example" "${1:-$build/example-output}"
