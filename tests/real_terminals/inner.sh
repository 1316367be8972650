#!/bin/sh
# Runs inside the terminal under test (tests/real_terminals/run): notes the size and TERM, asks
# the cursor colour, runs the program once the driver says so, then asks where the cursor is.
# Before and after the program the cursor is hidden once at the driver's request, so that the
# driver can tell the cursor's pixels from the screenshots with and without it.
work=$1 program=$2
cd "$work" || exit 1
ask() {  # reply file, query
  saved=$(stty -g)
  stty raw -echo min 0 time 6
  printf "$2"
  dd bs=256 count=1 of="$1" 2>/dev/null
  stty "$saved"
}
await() { while [ ! -e "$1" ]; do sleep 0.1; done; }
cursor_hidden_once() {  # request file, answer file
  await "$1"
  printf '\033[?25l'
  touch "$2"
  await "$1.done"
  printf '\033[?25h'
}
[ -n "${TERM_OVERRIDE:-}" ] && export TERM="$TERM_OVERRIDE"
printf '\033[H\033[2J'
stty size > size
echo "$TERM" > term
ask cursor.before '\033]12;?\007'
touch ready
cursor_hidden_once hide.before hidden.before
await go
"$program"
echo $? > status
ask cpr '\033[6n'
touch ended
cursor_hidden_once hide.after hidden.after
ask cursor.after '\033]12;?\007'
printf '$ '
touch prompted
sleep 600
