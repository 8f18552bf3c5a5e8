#!/bin/sh
# Runs console_demo in a real terminal (a detached tmux) and checks what a user would see: the
# glyphs, the keys echoed, the shell's text left above the program, the last screen left under
# the prompt, and a sane terminal (icanon, echo, cursor shown) after a normal end, SIGTERM and
# SIGSEGV. Exits 0 when all is well, 77 when tmux is missing, 1 on a failure.
#   tmux_check.sh PATH/TO/console_demo
set -u
demo=${1:?usage: tmux_check.sh PATH/TO/console_demo}
case $demo in /*) ;; *) demo=$(pwd)/$demo ;; esac
socket_name=console-check
. "$(dirname "$0")/tmux_session.sh"

# The pane's script: a line of the shell's own, the demo, its exit status, then the tty's modes.
cat >"$work/run.sh" <<EOF
#!/bin/sh
echo "shell text before \$1"
sh -c 'echo \$\$ > "\$0"; exec "\$1"' "$work/pid-\$1" "$demo"
echo "demo-status=\$?"
stty -a > "$work/stty-\$1"
exec sleep 60
EOF

start() {
    if tmux -L "$socket" has-session 2>/dev/null; then
        tmux -L "$socket" new-session -d -x 100 -y 30 -c "$work" -s "$1" "sh $work/run.sh $1"
    else
        LANG=C.UTF-8 tmux -u -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
            -c "$work" -s "$1" "sh $work/run.sh $1"
    fi
    wait_for "$1" "press a key" || return 1
    # The demo's first line follows the shell's, on the normal screen.
    screen_of "$1" | grep -A1 -F "shell text before $1" | grep -qF "console demo: press a key" ||
        fail "$1: the demo's first line is not under the shell's text"
    tmux -L "$socket" send-keys -t "$1" x
    wait_for "$1" "Code page 437"
}

check_terminal_sane() {
    wait_for "$1" "demo-status=" || return
    i=0
    while [ ! -s "$work/stty-$1" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    for mode in icanon echo isig; do
        if ! grep -qE "(^| )$mode( |$)" "$work/stty-$1"; then fail "$1: '$mode' is off after the demo"; fi
    done
    [ "$(tmux -L "$socket" display -p -t "$1" '#{cursor_flag}')" = 1 ] || fail "$1: cursor left hidden"
}

# A normal run: glyphs, keys, and the last screen left under the prompt.
if start normal; then
    page=$(screen_of normal)
    for glyph in '☺ ☻ ♥ ♦ ♣ ♠' '░ ▒ ▓ │ ┤' '╔ ╩ ╦ ╠ ═ ╬' 'α ß Γ π' '≈ ° ∙ · √ ⁿ ² ■'; do
        echo "$page" | grep -qF "$glyph" || fail "normal: glyphs '$glyph' not shown"
    done
    tmux -L "$socket" send-keys -t normal Up
    wait_for normal "Up (NUL 72)"
    tmux -L "$socket" send-keys -t normal F1
    wait_for normal "F1 (NUL 59)"
    tmux -L "$socket" send-keys -t normal -l 'é'
    wait_for normal "é (130)"
    tmux -L "$socket" send-keys -t normal Escape
    wait_for normal "Esc (27)"
    tmux -L "$socket" send-keys -t normal Escape
    check_terminal_sane normal
    screen_of normal | grep -qF "demo-status=0" || fail "normal: the demo did not end with status 0"
    screen_of normal | grep -A1 -F "Goodbye." | grep -qF "demo-status=0" ||
        fail "normal: the shell's next line is not right under the last screen"
    screen_of normal | grep -qF "Code page 437" || fail "normal: the last screen was not left standing"
fi

for signal in TERM SEGV; do
    tag=$(echo "$signal" | tr 'A-Z' 'a-z')
    if start "$tag"; then
        kill "-$signal" "$(cat "$work/pid-$tag")"
        check_terminal_sane "$tag"
        screen_of "$tag" | grep -qF "demo-status=0" && fail "$tag: the demo survived SIG$signal"
    fi
done

if [ $failures -ne 0 ]; then
    echo "tmux check: $failures failure(s)"
    exit 1
fi
echo "tmux check: glyphs, keys and terminal state all right"
exit 0
