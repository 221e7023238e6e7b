#!/usr/bin/env bash
# Builds the Debian package from the install rules (cmake/install.cmake): a
# Release build in build-release/ (the one .ci/run makes) and `cpack -G DEB`.
#
#   ./scripts/package.sh           the .deb in build-release/package/
#   ./scripts/package.sh --check   and checks it: the files it holds
#                                  (dpkg-deb -c), its fields, and a game made
#                                  with its cts-newgame where it is unpacked
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
check=0
for a in "$@"; do
  case "$a" in
    --check) check=1 ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
  esac
done
CTS_PACKAGE=1 "$ROOT/scripts/setup.sh"

BUILD=${CTS_PACKAGE_BUILD:-build-release}
JOBS=${CTS_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target CTS INSTALL QHDOOR QHLOCK
OUT=$ROOT/$BUILD/package
rm -rf "$OUT"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >/dev/null
debs=("$OUT"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack made no single .deb in $OUT" >&2
  exit 1
fi
deb=${debs[0]}
echo "package.sh: $deb"
[ "$check" = 1 ] || exit 0

fail() { echo "package.sh: $deb: $*" >&2; exit 1; }
listing=$(dpkg-deb -c "$deb")
# The path and the mode of every entry.
entries=$(awk '{ print $6, substr($1, 1, 4) }' <<<"$listing")
has() { grep -qxF -- "$1" <<<"$entries" || fail "holds no $1"; }
for p in CTS INSTALL QHDOOR QHLOCK cts-newgame; do has "./usr/bin/$p -rwx"; done
for f in data/*; do has "./usr/share/cts/${f#data/} -rw-"; done
has "./usr/share/cts/cts-door32.sh -rwx"
has "./usr/share/doc/cts/README.md -rw-"
outside=$(awk '$1 !~ /^\.\/usr\// && $1 != "./" && $1 != "./usr/"' <<<"$entries")
[ -z "$outside" ] || fail "holds files outside /usr: $outside"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = cinder-thrones-supreme ] || fail "package name $(field Package)"
[ -n "$(field Version)" ] || fail "no version"
grep -q 'libc6' <<<"$(field Depends)" || fail "no dependency on the C library: $(field Depends)"
grep -q 'libstdc++6' <<<"$(field Depends)" || fail "no dependency on the C++ library: $(field Depends)"
[ "$(field Suggests)" = "binkd, crashmail" ] || fail "suggests $(field Suggests)"

# The unpacked package makes a game, as an installed one would.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
"$tmp/root/usr/bin/cts-newgame" --defaults "$tmp/a game" >/dev/null
for f in GAMEDATA.CT EMPIRES.CT CTS.ANS cts-door32.sh SHIPPED.SUM; do
  [ -f "$tmp/a game/$f" ] || fail "cts-newgame of the package made no $f"
done
[ "$(readlink "$tmp/a game/CTS")" = "$tmp/root/usr/bin/CTS" ] || fail "cts-newgame linked no CTS"
echo "package.sh: $(field Package) $(field Version) checked"
