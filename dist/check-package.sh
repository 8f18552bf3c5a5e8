#!/bin/sh
# Builds the Debian package in BUILD_DIR and checks it: the programs under usr/bin, a dependency
# on SDL2, and programs that start from the unpacked tree (--help).
#   check-package.sh BUILD_DIR
set -eu
build=${1:?usage: check-package.sh BUILD_DIR}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/*.deb | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
contents=$(dpkg-deb -c "$deb")
for program in corvane tolvara corvane-bank tolvara-year tolvara-plan corvane-pdf; do
    echo "$contents" | grep -q "\./usr/bin/$program\$" || { echo "FAIL: usr/bin/$program is not in $deb"; status=1; }
done
echo "$contents" | grep -q "/corvane/libconsole-sdl.so$" || { echo "FAIL: the SDL plug-in is not in $deb"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q libsdl2 || { echo "FAIL: the package does not depend on SDL2: $depends"; status=1; }
dpkg-deb -x "$deb" "$work/root"
for program in corvane tolvara; do
    "$work/root/usr/bin/$program" --help | grep -q CORVANE_AUDIO ||
        { echo "FAIL: the unpacked $program does not start with --help"; status=1; }
done
[ $status -eq 0 ] && echo "package $(basename "$deb") holds both programs; Depends: $depends"
exit $status
