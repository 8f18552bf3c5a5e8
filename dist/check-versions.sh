#!/bin/sh
# Each program's and tool's --version ends in the project's version, exits 0 and prints one line;
# each manual page's title line names the same version.
#   check-versions.sh VERSION MAN_DIR PROGRAM...
set -u
version=${1:?usage: check-versions.sh VERSION MAN_DIR PROGRAM...}
pages=${2:?usage: check-versions.sh VERSION MAN_DIR PROGRAM...}
shift 2
status=0
for program in "$@"; do
    out=$("$program" --version 2>&1)
    rc=$?
    lines=$(printf '%s\n' "$out" | wc -l)
    case "$out" in
        *"(Corvane and Tolvara $version)") ;;
        *) echo "FAIL: $program --version prints '$out', not the version $version"; status=1 ;;
    esac
    [ "$rc" -eq 0 ] || { echo "FAIL: $program --version exits with $rc"; status=1; }
    [ "$lines" -eq 1 ] || { echo "FAIL: $program --version prints $lines lines"; status=1; }
done
for page in "$pages"/corvane.6 "$pages"/tolvara.1 "$pages"/corvane-data.1; do
    head -n 1 "$page" | grep -q "^\.TH .* \"Corvane and Tolvara $version\" " ||
        { echo "FAIL: $page: the title line does not name $version: $(head -n 1 "$page")"; status=1; }
done
[ $status -eq 0 ] && echo "$# programs and 3 manual pages name version $version"
exit $status
