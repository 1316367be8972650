#!/bin/sh
# Runs inside the terminal under test (tests/real_terminals/run): notes the size and TERM, asks
# the cursor colour, runs the program once the driver is ready, then asks where the cursor is.
work=$1 program=$2
cd "$work" || exit 1
ask() {  # reply file, query
  saved=$(stty -g)
  stty raw -echo min 0 time 6
  printf "$2"
  dd bs=256 count=1 of="$1" 2>/dev/null
  stty "$saved"
}
printf '\033[H\033[2J'
stty size > size
echo "$TERM" > term
ask cursor.before '\033]12;?\007'
touch ready
while [ ! -e go ]; do sleep 0.1; done
"$program"
echo $? > status
ask cpr '\033[6n'
touch ended
while [ ! -e shot ]; do sleep 0.1; done
ask cursor.after '\033]12;?\007'
printf '$ '
touch prompted
sleep 600
