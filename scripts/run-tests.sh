#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so the fuzz targets build too) and runs
# every test, including a replay of the fuzz corpora. Any sanitizer report
# fails the run. FYRNIS_JOBS sets how many jobs run at once (default: nproc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/test"
jobs=${FYRNIS_JOBS:-$(nproc)}
# The tests that build projects of their own read it too.
export FYRNIS_JOBS=$jobs
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFYRNIS_SANITIZE=ON -DFYRNIS_BUILD_TESTS=ON \
  -DFYRNIS_BUILD_BENCH=ON -DFYRNIS_BUILD_FUZZ=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --no-tests=error

# ThreadSanitizer cannot share a build with AddressSanitizer, so the programs
# that run on several threads (overlapping reads and writes of files, and the
# C interface's writes beside handle and Calvora traffic) are built once more
# on their own under it.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DFYRNIS_SANITIZE=OFF -DFYRNIS_BUILD_TESTS=ON -DFYRNIS_BUILD_BENCH=OFF \
  -DFYRNIS_BUILD_FUZZ=OFF -DFYRNIS_BUILD_EXAMPLES=OFF
cmake --build "$tsan" -j "$jobs" --target modelcore_xml_threads_test exportgate_threads
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$tsan/modelcore/modelcore_xml_threads_test"
"$tsan/exportgate/exportgate_threads"
