#!/bin/sh
# Renders a manual page as man would show it and fails on any warning from the formatter; with a
# program, also fails when the page leaves out an option or a setting that the program's --help
# names, so the two cannot drift apart.
#   check-page.sh PAGE [PROGRAM]
set -u
page=$1
program=${2:-}

for tool in man groff lexgrog; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: install man-db and groff-base (./setup test does)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# The width of a usual terminal, and the narrowest one the programs run in.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/man.err"
groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err"
for err in "$work/man.err" "$work/groff.err"; do
    if [ -s "$err" ]; then
        echo "$page: the formatter warns:" >&2
        cat "$err" >&2
        status=1
    fi
done

# mandb indexes the page by its NAME section.
if ! lexgrog "$page" >/dev/null; then
    echo "$page: its NAME section cannot be read by lexgrog" >&2
    status=1
fi

if [ -n "$program" ]; then
    "$program" --help >"$work/help.txt" || { echo "$program --help failed" >&2; exit 1; }
    for word in $(grep -oE -- '--[a-z]+|[A-Z][A-Z0-9]*_[A-Z0-9_]+' "$work/help.txt" | sort -u); do
        if ! grep -qF -- "$word" "$work/page.txt"; then
            echo "$page: $program --help names $word, the page does not" >&2
            status=1
        fi
    done
fi
exit $status
