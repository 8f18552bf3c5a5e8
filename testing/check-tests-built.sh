#!/bin/sh
# Every tracked test (*_test.cpp) and benchmark (*_bench.cpp) is compiled in this build, and
# every fuzz target (fuzz/*_fuzz.cpp) is added in fuzz/CMakeLists.txt: a file left out of its
# folder's CMakeLists.txt would otherwise never run, and nothing would say so.
#   check-tests-built.sh SOURCE_DIR COMPILE_COMMANDS_JSON
set -eu
root=$1
commands=$2
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to compare with"
    exit 77
fi
[ -f "$commands" ] || { echo "no $commands: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"; exit 1; }
root=$(cd "$root" && pwd)

compiled=$(mktemp)
trap 'rm -f "$compiled"' EXIT
sed -n 's/^ *"file": *"\(.*\)",\{0,1\} *$/\1/p' "$commands" | sort -u >"$compiled"

missing=0
for file in $(git -C "$root" ls-files '*_test.cpp' '*_bench.cpp'); do
    if ! grep -qxF "$root/$file" "$compiled"; then
        echo "$file is in no target of this build: list it in its folder's CMakeLists.txt"
        missing=1
    fi
done

# The fuzz targets are built only with clang (-DCORVANE_FUZZ=ON), so they are checked against the
# targets fuzz/CMakeLists.txt adds, each from the file of its name.
fuzz_list=$root/fuzz/CMakeLists.txt
if ! grep -qF 'add_executable(${name} ${name}.cpp)' "$fuzz_list"; then
    echo "fuzz/CMakeLists.txt no longer builds each target from NAME.cpp: update this check"
    missing=1
fi
for file in $(git -C "$root" ls-files 'fuzz/*_fuzz.cpp'); do
    name=$(basename "$file" .cpp)
    if ! grep -q "^add_fuzz_target(${name}[ )]" "$fuzz_list"; then
        echo "$file is not added in fuzz/CMakeLists.txt (add_fuzz_target)"
        missing=1
    fi
done
exit $missing
