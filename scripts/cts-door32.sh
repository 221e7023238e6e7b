#!/bin/sh
# The door for a telnet board: started with the path of the node's
# DOOR32.SYS as its first parameter (further words, such as /UTF8 or /CP437,
# go on to CTS), the caller's socket passed on.
case "$1" in /*) door32=$1 ;; *) door32=$PWD/$1 ;; esac
shift
cd "$(dirname "$0")" || exit 1
./QHDOOR DOOR32 "$door32" || exit 1
exec ./CTS /DOOR32="$door32" "$@"
