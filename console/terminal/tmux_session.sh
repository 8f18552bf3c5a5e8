# Sourced by the checks that run programs in a detached tmux, after they set socket_name: a
# scratch directory ($work) and a tmux server ($socket) of their own, both gone at the end; a
# count of failures (fail MESSAGE); and a pane's screen (screen_of PANE) with a wait for text in
# it (wait_for PANE TEXT [TENTHS OF A SECOND, 50 by default]). Without tmux the check is skipped
# (status 77).
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
socket=$socket_name-$$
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

screen_of() { tmux -L "$socket" capture-pane -p -t "$1"; }

wait_for() {
    i=0
    while [ $i -lt "${3:-50}" ]; do
        if screen_of "$1" | grep -qF -- "$2"; then return 0; fi
        sleep 0.1
        i=$((i + 1))
    done
    fail "$1: never showed \"$2\""
    screen_of "$1" | sed 's/^/    | /'
    return 1
}
