#!/usr/bin/env bash
# Checks that every #include of the sources points down the rooms' order; the
# rooms, their order and the check itself are in scripts/check_layers.py.
set -euo pipefail
exec python3 "$(dirname "$0")/check_layers.py" "$(cd "$(dirname "$0")/.." && pwd)"
