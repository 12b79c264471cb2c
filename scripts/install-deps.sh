#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, only when missing.
set -euo pipefail

# libclang-rt-dev: the sanitizer and libFuzzer runtimes of Debian's default
# clang, which --no-install-recommends would otherwise leave out.
packages=(
  cmake ninja-build g++ clang libclang-rt-dev pkg-config
  libboost-dev libxerces-c-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev nlohmann-json3-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
