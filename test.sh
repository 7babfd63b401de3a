#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test suite: the unit and
# app tests in an optimised build, the browser tests, then the unit and app
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j"$(nproc)"

# The renderer against a scripted server, then the whole app against
# `acmethod serve`, in headless Chromium. Screenshots: build/artifacts/browser.
npm run --silent test:browser

scripts/build.sh sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)"

echo "All tests passed."
