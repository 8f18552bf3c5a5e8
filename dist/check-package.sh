#!/bin/sh
# Checks the Debian packages that dpkg-buildpackage left in DIR: each holds its own files; the
# quiz, the planner and the data tools pull in no sound, window or X stack, which only the
# plug-ins bring; and, unpacked together, the programs find their data and plug-ins where the
# packages put them.
#   check-package.sh DIR
set -u
dir=${1:?usage: check-package.sh DIR}
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb_of() {
    set -- "$dir/$1"_*_"$arch".deb
    [ -f "$1" ] || { fail "no package $(basename "$1") in $dir"; echo /dev/null; return; }
    echo "$1"
}

# Each package with the files it must hold.
holds() {
    deb=$(deb_of "$1")
    shift
    contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
    for path in "$@"; do
        echo "$contents" | grep -qx -- "$path" || fail "$(basename "$deb") does not hold $path"
    done
}
holds corvane /usr/games/corvane /usr/share/games/corvane/cat1.dat /usr/share/games/corvane/cat5.dat \
    /usr/share/man/man6/corvane.6.gz /usr/share/applications/corvane.desktop \
    /usr/share/icons/hicolor/64x64/apps/corvane.png /usr/share/metainfo/org.corvane.corvane.metainfo.xml
holds tolvara /usr/bin/tolvara /usr/share/tolvara/splift.pas /usr/share/tolvara/readings \
    /usr/share/man/man1/tolvara.1.gz /usr/share/applications/tolvara.desktop \
    /usr/share/metainfo/org.corvane.tolvara.metainfo.xml
holds corvane-tools /usr/bin/corvane-bank /usr/bin/tolvara-year /usr/bin/tolvara-plan /usr/bin/corvane-pdf \
    /usr/share/man/man1/corvane-data.1.gz /usr/share/man/man1/corvane-bank.1.gz \
    /usr/share/corvane/sources/questions/cat1.txt /usr/share/corvane/sources/bible/verses.tsv
holds corvane-plugin-sdl "/usr/lib/$triplet/corvane/libconsole-sdl.so"
holds corvane-plugin-pdf "/usr/lib/$triplet/corvane/libconsole-pdf.so"

# What a terminal user installs: the package's dependencies, all the way down.
stacks='libsdl2|libcairo|libx11|libxcb|libwayland|libasound|libpulse|libpipewire|libdecor|libgl'
for package in corvane tolvara; do
    deb=$(deb_of "$package")
    depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/[ (].*//; s/^ *//' | grep .)
    closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $depends 2>/dev/null | grep -v '^ ' | sort -u)
    [ -n "$closure" ] || fail "apt-cache knows none of $package's dependencies: $depends"
    found=$(echo "$closure $depends" | tr ' ' '\n' | grep -E "^($stacks)" | tr '\n' ' ')
    [ -z "$found" ] || fail "$package pulls in $found"
done
sdl=$(dpkg-deb -f "$(deb_of corvane-plugin-sdl)" Depends)
echo "$sdl" | grep -q libsdl2 || fail "the SDL plug-in does not depend on SDL2: $sdl"

# Unpacked together: the libraries the terminal programs are linked with, and the installed
# programs run from an empty directory with the shipped data.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$dir"/*_"$arch".deb; do
    case "$deb" in *-dbgsym_*) ;; *) dpkg-deb -x "$deb" "$root" ;; esac
done
for program in usr/games/corvane usr/bin/tolvara usr/bin/corvane-bank usr/bin/tolvara-year usr/bin/tolvara-plan; do
    needed=$(objdump -p "$root/$program" | awk '/NEEDED/ { print $2 }' | grep -iE "^($stacks)" | tr '\n' ' ')
    [ -z "$needed" ] || fail "/$program is linked with $needed"
done
# With a video driver SDL does not have the window cannot open, but only once the plug-in was
# found and loaded.
window=$(cd "$root" && env -i PATH=/usr/bin:/bin HOME="$root" SDL_VIDEODRIVER=none \
    timeout 20 "$root/usr/games/corvane" --window 2>&1 </dev/null)
case "$window" in
    *"none not available"*) ;;
    *) fail "the unpacked quiz does not load its SDL plug-in: $window" ;;
esac
sh "$(dirname "$0")/check-install.sh" --unpacked "$root" || status=1

[ $status -eq 0 ] && echo "the packages hold their files; the quiz and the planner need no SDL, cairo or X"
exit $status
