#!/bin/sh
# Writes the end-to-end tests' golden screens afresh from the programs as they are now; check the
# changes with git diff before committing them.
#   tests/e2e/remake-goldens.sh [BUILD_DIR]    (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target e2e_tests
E2E_REMAKE=1 "$build/tests/e2e/e2e_tests"
git -C "$root" status --short tests/e2e/golden
