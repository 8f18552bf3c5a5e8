#!/bin/sh
# Installs a build into a scratch prefix and starts both installed programs, with a fresh HOME,
# from an empty directory, in a real terminal (tmux): the quiz reaches its menu with the installed
# bank, the planner shows today's day, Ins writes its marker and Enter shows the reading, both in the per-user
# directories; the starting directory stays empty. Exits 0 when all is well, 77 without tmux.
# With --unpacked, the same for the Debian packages unpacked into ROOT.
#   check-install.sh BUILD_DIR [GAMES_BINDIR]   (the quiz's folder under the prefix, bin by default)
#   check-install.sh --unpacked ROOT
set -u
usage="usage: check-install.sh BUILD_DIR [GAMES_BINDIR] | --unpacked ROOT"
socket_name=install-check
. "$(dirname "$0")/../console/terminal/tmux_session.sh"

if [ "${1:?$usage}" = --unpacked ]; then
    prefix=${2:?$usage}/usr
    games=$prefix/games
else
    prefix=$work/prefix
    cmake --install "$1" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
    games=$prefix/${2:-bin}
fi
[ -x "$games/corvane" ] || fail "$games/corvane is not installed"
for program in tolvara corvane-bank tolvara-year tolvara-plan corvane-pdf; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
mkdir -p "$work/home" "$work/start"

start() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" TERM=xterm-256color LANG=C.UTF-8 CORVANE_AUDIO=none \
        tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work/start" -s "$(basename "$1")" \
        "$1; sleep 60"
}

start "$games/corvane"
if wait_for corvane "Press any key to continue." 100; then
    tmux -L "$socket" send-keys -t corvane x
    wait_for corvane "3) Print quiz(zes)" 100
fi
for category in 1 2 3 4 5; do
    file="$work/home/.local/share/corvane/cat$category.dat"
    [ "$(wc -c < "$file" 2>/dev/null)" = 25680 ] || fail "cat$category.dat is not in the per-user directory"
done

start "$prefix/bin/tolvara"
if wait_for tolvara "DAY #" 100; then
    tmux -L "$socket" send-keys -t tolvara IC
    i=0
    while [ ! -s "$work/home/.local/share/tolvara/marker" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$work/home/.local/share/tolvara/marker" ] || fail "Ins wrote no marker in the per-user directory"
    # The reader finds the installed Bible text through the per-user directory too.
    tmux -L "$socket" send-keys -t tolvara Enter
    wait_for tolvara "In the beginning God created" 100
    tmux -L "$socket" send-keys -t tolvara Escape
    wait_for tolvara "DAY #" 100
    tmux -L "$socket" send-keys -t tolvara Escape
fi

[ -z "$(ls -A "$work/start")" ] || fail "the starting directory is not empty: $(ls -A "$work/start")"
[ $failures -eq 0 ] && echo "installed programs run from anywhere"
[ $failures -eq 0 ]
