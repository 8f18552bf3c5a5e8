#!/bin/sh
# A program started with a setting no device can use: one line on stderr that names the setting
# and its value, nothing on stdout, exit status 2, and nothing made: no per-user directory, no
# file where it was started.
#   bad_setting_check.sh PROGRAM VARIABLE VALUE [NAME=VALUE...]
# The NAME=VALUE pairs are further settings the program is started with.
program=$1 variable=$2 value=$3
shift 3
others="$*"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/start" "$dir/data" "$dir/home"
(cd "$dir/start" && env XDG_DATA_HOME="$dir/data" HOME="$dir/home" "$@" "$variable=$value" "$program") \
    </dev/null >"$dir/out" 2>"$dir/err"
status=$?
name=$(basename "$program")
fail() { echo "$name with ${others:+$others }$variable=$value: $1" >&2; echo "stderr:" >&2; cat "$dir/err" >&2; exit 1; }
[ "$status" -eq 2 ] || fail "exit status $status, not 2"
[ ! -s "$dir/out" ] || fail "wrote on stdout"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "not one line on stderr"
grep -q "^$name: $variable=$value: ." "$dir/err" || fail "the line does not name the setting and its value"
made=$(cd "$dir" && find data home start -mindepth 1)
[ -z "$made" ] || fail "made $made"
