#!/bin/sh
# Remakes the README's pictures (docs/*.png) and the desktop icons (desktop/icons/*.png) from the
# programs as they are now, with the data files the build makes. Builds what it needs in build/
# (or in $BUILD_DIR).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target screenshots question_bank planner_data planner_bible_text -j "$(nproc 2>/dev/null || echo 2)"
"$build/tools/screenshots/screenshots" pictures "$build/run" "$root/docs"
"$build/tools/screenshots/screenshots" icons "$root/desktop/icons"
echo "Pictures in $root/docs, icons in $root/desktop/icons"
