#!/bin/sh
# The door for a telnet board: started with the path of the node's
# DOOR32.SYS as its one parameter, the caller's socket passed on.
cd "$(dirname "$0")" || exit 1
./QHDOOR DOOR32 "$1" || exit 1
exec ./CTS /DOOR32="$1"
