#!/usr/bin/env bash
# Plays a local game: builds the programs (a normal build in build-play/),
# prepares a demo game in demo/ and starts CTS there on this terminal, as the
# sysop playing at the local console.
#
#   ./scripts/play.sh            keep the demo game if there is one
#   ./scripts/play.sh --reset    start the demo game afresh
#   --no-protection              with --reset: new empires may be attacked at once
#   --player="Second Player"     play as another caller (default "Demo Player")
#
# Any other parameters are passed on to CTS (for example /NOSPECIALEFFECTS).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
"$ROOT/scripts/setup.sh"

BUILD=${CTS_PLAY_BUILD:-build-play}
JOBS=${CTS_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCTS_SANITIZE=OFF -DCTS_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target CTS QHLOCK
CTS=$ROOT/$BUILD/CTS

fresh=0
protection=
player="Demo Player"
args=()
for a in "$@"; do
  case "$a" in
    --reset) fresh=1 ;;
    --no-protection) protection=0 ;;
    --player=*) player=${a#--player=} ;;
    *) args+=("$a") ;;
  esac
done

mkdir -p demo
cd demo
if [ "$fresh" = 1 ] || [ ! -f GAMEDATA.CT ] || [ ! -f EMPIRES.CT ]; then
  echo "Preparing a fresh game in demo/ (the reset job with every default answer)..."
  # Enter at every question of the reset: yes, start today, default settings
  # (the sixth answer is the protection turns).
  { printf '\r%.0s' 1 2 3 4 5; printf '%s\r' "$protection"; printf '\r%.0s' $(seq 1 40); } |
    "$CTS" RESET >/dev/null
  rm -f INUSE.FLG
fi

# The welcome screens, instructions and bulletins the sysop supplies.
for f in "$ROOT"/data/*; do
  [ -f "$f" ] && cp -f "$f" .
done

# The door file a BBS would write for a local caller with ANSI graphics.
printf '%s\r\n1\r\n1\r\n25\r\n0\r\n0\r\n0\r\n' "$player" > DOORFILE.QH

exec "$CTS" /LOCAL "${args[@]}"
