#!/bin/sh
# Installs a build into a scratch prefix and starts both installed programs, with a fresh HOME,
# from an empty directory, in a real terminal (tmux): the quiz reaches its menu with the installed
# bank, the planner shows today's day and Ins writes its marker, both in the per-user
# directories; the starting directory stays empty. Exits 0 when all is well, 77 without tmux.
#   check-install.sh BUILD_DIR
set -u
build=${1:?usage: check-install.sh BUILD_DIR}
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
socket=install-check-$$
failures=0
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for program in corvane tolvara corvane-bank tolvara-year tolvara-plan corvane-pdf; do
    [ -x "$work/prefix/bin/$program" ] || fail "bin/$program is not installed"
done
mkdir -p "$work/home" "$work/start"

screen_of() { tmux -L "$socket" capture-pane -p -t "$1"; }
wait_for() {
    i=0
    while [ $i -lt 100 ]; do
        if screen_of "$1" | grep -qF -- "$2"; then return 0; fi
        sleep 0.1
        i=$((i + 1))
    done
    fail "$1: never showed \"$2\""
    screen_of "$1" | sed 's/^/    | /'
    return 1
}
start() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" TERM=xterm-256color LANG=C.UTF-8 CORVANE_AUDIO=none \
        tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work/start" -s "$1" \
        "$work/prefix/bin/$1; sleep 60"
}

start corvane
if wait_for corvane "Press any key to continue."; then
    tmux -L "$socket" send-keys -t corvane x
    wait_for corvane "3) Print quiz(zes)"
fi
for category in 1 2 3 4 5; do
    file="$work/home/.local/share/corvane/cat$category.dat"
    [ "$(wc -c < "$file" 2>/dev/null)" = 25680 ] || fail "cat$category.dat is not in the per-user directory"
done

start tolvara
if wait_for tolvara "DAY #"; then
    tmux -L "$socket" send-keys -t tolvara IC
    i=0
    while [ ! -s "$work/home/.local/share/tolvara/marker" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$work/home/.local/share/tolvara/marker" ] || fail "Ins wrote no marker in the per-user directory"
    tmux -L "$socket" send-keys -t tolvara Escape
fi

[ -z "$(ls -A "$work/start")" ] || fail "the starting directory is not empty: $(ls -A "$work/start")"
[ $failures -eq 0 ] && echo "installed programs run from anywhere"
[ $failures -eq 0 ]
