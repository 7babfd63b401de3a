#!/usr/bin/env bash
# Sets up what is missing, builds, and solves an example quadratic.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh release
echo
echo "Factoring x^2 + 5x + 6 by the AC method:"
echo
build/release/acmethod solve 1 5 6
echo
echo "Try your own: build/release/acmethod solve [--format text|json|latex] [--] A B C"
