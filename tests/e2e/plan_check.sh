#!/bin/sh
# tolvara --plan, run where the built program keeps its data files: a line for each day of a
# common and of a leap year, the note on reading 366 only in the common one, the PDF's days in
# the same order as the text's, and a year it cannot plan refused.
#   plan_check.sh TOLVARA
set -u
tolvara=${1:?usage: plan_check.sh TOLVARA}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$tolvara")" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
days='^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9]  (Mon|Tue|Wed|Thu|Fri|Sat|Sun)  '

./tolvara --plan 2027 > "$work/2027.txt" || fail "--plan 2027 ended with $?"
[ "$(grep -cE "$days" "$work/2027.txt")" = 365 ] || fail "2027 has not 365 day lines"
grep -q '^Feb 29' "$work/2027.txt" && fail "2027 has a February 29"
grep -q '^Jan  1  Fri  ' "$work/2027.txt" || fail "1 January 2027 is not a Friday"
grep -q '^Dec 31  Fri  Revelation 17-19 ' "$work/2027.txt" || fail "31 December 2027 is not reading 365"
grep -q '^Reading 366 (Revelation 20-22) falls on no day of 2027' "$work/2027.txt" || fail "no note on reading 366"
./tolvara --plan 2028 > "$work/2028.txt" || fail "--plan 2028 ended with $?"
[ "$(grep -cE "$days" "$work/2028.txt")" = 366 ] || fail "2028 has not 366 day lines"
grep -q '^Feb 29  Tue  ' "$work/2028.txt" || fail "29 February 2028 is not a Tuesday"
grep -q '^Reading 366' "$work/2028.txt" && fail "a leap year has a note on reading 366"

./tolvara --plan 2027 --pdf "$work/plan.pdf" || fail "--pdf ended with $?"
pdftotext "$work/plan.pdf" "$work/pdf.txt" || fail "pdftotext cannot read the plan"
# Each day as pdftotext reads it (the heading may come in a block of its own) begins its line of
# the text, in the same order.
grep -E "$days" "$work/2027.txt" | tr -s ' ' > "$work/text-days"
grep -E '^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]+ [A-Z][a-z][a-z] ' "$work/pdf.txt" | tr -s ' ' \
    > "$work/pdf-days"
[ "$(wc -l < "$work/pdf-days")" = 365 ] || fail "the PDF has $(wc -l < "$work/pdf-days") days"
paste -d '\n' "$work/pdf-days" "$work/text-days" | awk 'NR % 2 == 1 { p = $0; next }
    index($0, p) != 1 { print "FAIL: the PDF has \"" p "\" where the text has \"" $0 "\""; bad = 1; exit }
    END { exit bad }' || failures=$((failures + 1))

for bad in 1987 10000 27 next; do
    ./tolvara --plan "$bad" > /dev/null 2>&1
    [ $? = 2 ] || fail "--plan $bad was not refused with status 2"
done
[ $failures -eq 0 ] && echo "the plan on paper matches the planner"
[ $failures -eq 0 ]
