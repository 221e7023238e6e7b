#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
need=()
wanted=(cmake ninja-build g++ libgtest-dev libgmock-dev faketime binkd crashmail telnet tmux socat)
# The fuzz programs (scripts/fuzz.sh, CTS_FUZZ=1) need clang and libFuzzer.
[ "${CTS_FUZZ:-0}" = 1 ] && wanted+=(clang libfuzzer-14-dev)
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if ((${#need[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
