#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
need=()
# clang and its sanitizer runtimes: the tests' build (scripts/test.sh); g++: the
# programs' own build.
wanted=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev faketime binkd crashmail
        telnet tmux socat python3 git)  # python3 and git: the layer check (scripts/check_layers.sh) and its test
# The fuzz programs (scripts/fuzz.sh, CTS_FUZZ=1) need libFuzzer as well.
[ "${CTS_FUZZ:-0}" = 1 ] && wanted+=(libfuzzer-14-dev)
# The Debian package (scripts/package.sh) finds its dependencies with dpkg-shlibdeps.
[ "${CTS_PACKAGE:-0}" = 1 ] && wanted+=(dpkg-dev)
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if ((${#need[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
