#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the app in the browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh release
echo
echo "Open the address below in a browser (Ctrl+C stops the app)."
echo "The command line factors too: build/release/acmethod solve 1 5 6"
echo
exec build/release/acmethod serve "$@"
