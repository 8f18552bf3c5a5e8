#!/bin/sh
# Remakes printed-page.png beside this script: the built quiz, in a real terminal (a detached
# tmux), prints three quizzes of 20 to a PDF on Letter paper, and pdftoppm draws its first page.
#   docs/make-printed-page.sh [RUN_DIR]   (default build/run, where ./setup run builds the quiz)
set -eu
docs=$(cd "$(dirname "$0")" && pwd)
run=$(cd "${1:-$docs/../build/run}" && pwd)
for tool in tmux pdftoppm; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
socket=corvane-page-$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
cp "$run"/cat[1-5].dat "$work"/

# Waits up to 10 s for text on the quiz's screen.
wait_for() {
    i=0
    until tmux -L "$socket" capture-pane -p -t page | grep -qF -- "$1"; do
        i=$((i + 1))
        [ $i -lt 100 ] || { echo "the quiz never showed \"$1\"" >&2; exit 1; }
        sleep 0.1
    done
}
keys() { tmux -L "$socket" send-keys -t page "$@"; }

LANG=C.UTF-8 tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" -s page \
    "CORVANE_AUDIO=none CORVANE_PRINTER=quiz.pdf PAPERSIZE=letter '$run/corvane'; echo quiz-ended; sleep 60"
sleep 1
until tmux -L "$socket" capture-pane -p -t page | grep -qF "3) Print quiz(zes)"; do
    keys x
    sleep 0.5
done
keys 3
wait_for "How many quizzes"
keys 3
wait_for "How many questions per quiz"
keys 20 Enter
wait_for "What kind of questions"
keys 1
wait_for "Enter printer code"
keys Enter
wait_for quiz-ended
[ -s "$work/quiz.pdf" ] || { echo "no PDF was printed" >&2; exit 1; }
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/quiz.pdf" "$docs/printed-page"
echo "made $docs/printed-page.png"
