#!/usr/bin/env bash
# Checks that every #include of the sources points down the rooms' order (or
# within its own room). The rooms, lowest first:
#
#   base               text, keys, the door file, files, results
#   platform           console, keyboard, clock, random source, the line
#   game/records       record types, their codecs and record-file edits
#   game/door          the door, and the Game context (game/context.h)
#   game/files         the game's files for a Game: load, save, news, reports
#   game/screens       screens many subsystems share
#   game/economy, game/warfare, game/diplomacy, game/planetary (and any other
#   folder of game/)   the subsystems, side by side
#   game/session       the session on top
#
# The programs beside the game (install, qhdoor, baudlock) use base and
# platform only. Tests may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    base/*) echo 0 ;;
    platform/*) echo 1 ;;
    game/records/*) echo 2 ;;
    game/door/* | game/context.h) echo 3 ;;
    game/files/*) echo 4 ;;
    game/screens/*) echo 5 ;;
    game/session/*) echo 7 ;;
    game/*/*) echo 6 ;;  # economy, warfare, diplomacy, planetary and any new subsystem
    *) echo "" ;;
  esac
}

# The room of a program beside the game, or nothing.
program_room() {
  case "$1" in
    install/*) echo install ;;
    qhdoor/*) echo qhdoor ;;
    baudlock/*) echo baudlock ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r file; do
  from_rank=$(rank "$file")
  from_program=$(program_room "$file")
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    to_rank=$(rank "$inc")
    to_program=$(program_room "$inc")
    bad=""
    if [ -n "$from_program" ]; then
      # A program: itself, base and platform.
      if [ "$to_program" != "$from_program" ] && [ "$to_rank" != 0 ] && [ "$to_rank" != 1 ]; then
        bad="a program uses base and platform only"
      fi
    elif [ -n "$from_rank" ]; then
      if [ -n "$to_program" ]; then
        bad="the game does not include a program's files"
      elif [ -n "$to_rank" ] && [ "$to_rank" -gt "$from_rank" ]; then
        bad="includes a higher room"
      fi
    fi
    if [ -n "$bad" ]; then
      echo "$file: #include \"$inc\": $bad" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^tests/')

if [ "$status" -ne 0 ]; then
  echo "check_layers: includes against the rooms' order (see scripts/check_layers.sh)" >&2
fi
exit "$status"
