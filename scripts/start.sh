#!/usr/bin/env bash
# Builds the program and starts it; arguments are passed on (e.g. --program-folder DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/measuring/rondavo "$@"
