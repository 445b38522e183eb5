#!/usr/bin/env bash
# Builds the program and the instrument simulator (not the tests) and starts the program;
# arguments are passed on (e.g. --program-folder DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh rondavo instrument-sim
if [ -z "$(fc-list :lang=zh family 2>/dev/null)" ]; then
  echo "start.sh: fontconfig knows no font with Chinese glyphs; every caption will show as empty boxes." >&2
  echo "start.sh: install one, e.g. 'sudo apt-get install fonts-wqy-microhei', then start again." >&2
fi
exec build/measuring/rondavo "$@"
