#!/usr/bin/env bash
# Configures and builds one of the project's build trees under build/.
#   release   optimised build: the app, the tests and the benchmarks
#   sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release)  args=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DACM_SANITIZE=ON -DACM_BENCHMARKS=OFF) ;;
  *) echo "usage: $0 release|sanitize" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" -G Ninja "${args[@]}" >/dev/null
cmake --build "build/$kind"
