#!/usr/bin/env bash
# Starts the messenger from a build folder: the window when it was built, otherwise the command-line client.
set -euo pipefail
build=${1:-build}
if [ -x "$build/apps/quillo" ]; then
  exec "$build/apps/quillo"
fi
exec "$build/apps/quillo-cli"
