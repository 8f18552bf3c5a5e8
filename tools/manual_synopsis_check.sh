#!/bin/sh
# Every form in the SYNOPSIS of corvane-data(1) is run as the page writes it, on the shipped
# sources, once with its optional parts left out and once with them put in: each must succeed.
#   manual_synopsis_check.sh MANPAGE DATA_DIR TOOL_DIR...
manpage=$1 data=$2
shift 2
for dir in "$@"; do PATH=$dir:$PATH; done
export PATH
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# One form a line, from the roff: .B words as they are, .I placeholders as <name>, .RB [ --x ]
# and .RI [ y ] as optional [parts], \&... as "...".
forms=$(awk '
    /^\.SH SYNOPSIS/ { on = 1; next }
    /^\.SH/ { if (on && form != "") print form; on = 0 }
    !on { next }
    { gsub(/\\-/, "-"); gsub(/\\&/, "") }
    /^\.(br|PP)/ { if (form != "") print form; form = ""; next }
    /^\.\.\.$/ { form = form " ..."; next }
    /^\.B / { sub(/^\.B /, ""); form = form (form == "" ? "" : " ") $0; next }
    /^\.I / { sub(/^\.I /, ""); n = split($0, w, " "); for (i = 1; i <= n; i++) form = form " <" w[i] ">"; next }
    # An option with an argument: ".RB [ --x" then ".IR name ]".
    /^\.RB \[ [^]]*$/ { sub(/^\.RB \[ /, ""); form = form " [" $0; next }
    /^\.IR [^ ]+ \]$/ { sub(/^\.IR /, ""); sub(/ \]$/, ""); form = form " <" $0 ">]"; next }
    /^\.RB \[ / { sub(/^\.RB \[ /, ""); sub(/ \]$/, ""); form = form " [" $0 "]"; next }
    /^\.RI \[ / { sub(/^\.RI \[ /, ""); sub(/ \]$/, ""); form = form " [<" $0 ">]"; next }
' "$manpage")
[ "$(printf '%s\n' "$forms" | wc -l)" -ge 12 ] || { echo "too few forms read from $manpage:"; printf '%s\n' "$forms"; exit 1; }

# A printout for corvane-pdf: the printer code, a heading and a line.
printf '\033E   Quiz for player  1\r\n    1. A question\r\n\f' >"$work/printout.prn"
corvane-bank compile "$data/questions/cat1.txt" "$work/cat1.dat" || exit 1
# Generating a plan for the whole Bible takes minutes in a build with the sanitizers: the plan
# generator is given the shipped table's first chapters, where it does the same work.
grep -v '^#' "$data/bible/verses.tsv" | head -50 >"$work/first-chapters.tsv"

# What each placeholder stands for, by the tool and its command.
value() { # TOOL COMMAND PLACEHOLDER
    case "$1 $2 $3" in
    "tolvara-plan generate "*\<verse-table\>) echo "$work/first-chapters.tsv" ;;
    *\<verse-table\>) echo "$data/bible/verses.tsv" ;;
    "corvane-bank "*\<source\>) echo "$data/questions/cat1.txt" ;;
    "tolvara-year days "*\<source\> | *\<days-source\>) echo "$data/planner/days.txt" ;;
    "tolvara-year readings "*\<source\> | *\<readings-source\> | "tolvara-plan "*\<readings\>) echo "$data/planner/readings.txt" ;;
    *\<category-file\>) echo "$work/cat1.dat" ;;
    *\<output\>) echo "$work/out-$1-$2" ;;
    *\<directory\>) echo "$work/fixture" ;;
    "tolvara-plan generate "*\<count\>) echo 7 ;;
    *\<count\>) echo 366 ;;
    *\<width\>) echo 40 ;;
    *\<printout\>) echo "$work/printout.prn" ;;
    *\<pdf\>) echo "$work/out.pdf" ;;
    *) echo "no value for $3 in '$1 $2'" >&2; return 1 ;;
    esac
}

failed=0
printf '%s\n' "$forms" >"$work/forms"
while read -r form; do
    for optional in out in; do
        set -f
        set -- $form
        set +f
        tool=$1 command=$2 previous=
        line=$tool
        shift
        skipping=no
        for word in "$@"; do
            case $word in
            \[*\])
                [ $optional = in ] || continue
                word=${word#[}
                word=${word%]}
                ;;
            \[*)
                # The first word of an optional part of several words.
                [ $optional = in ] || { skipping=yes; continue; }
                word=${word#[}
                ;;
            *\])
                [ $skipping = yes ] && { skipping=no; continue; }
                word=${word%]}
                ;;
            *) [ $skipping = yes ] && continue ;;
            esac
            case $word in
            \<*\>) word=$(value "$tool" "$command" "$word") || { failed=1; continue 2; } ;;
            ...) word=$(ls "$data"/questions/cat[2-5].txt | tr '\n' ' ') ;;
            esac
            line="$line $word"
        done
        if ! sh -c "$line" >"$work/stdout" 2>"$work/stderr"; then
            echo "FAILED: $form"
            echo "  ran: $line"
            sed 's/^/  /' "$work/stderr" | head -5
            failed=1
        fi
    done
done <"$work/forms"
[ $failed -eq 0 ] && echo "every form of the synopsis runs"
exit $failed
