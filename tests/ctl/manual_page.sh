#!/bin/sh
# klvctl's manual page as man renders it: no warnings from the formatter, and
# the commands, the exit codes and the example are there. $1: klvctl.1.gz
set -u
page=$1
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man warns: $warnings"; exit 1; }
# Not hyphenated, not justified, one line: phrases are found across breaks.
text=$(MANWIDTH=80 man --nh --nj -l "$page" 2>/dev/null | col -b | tr -s ' \t\n' '   ')
for want in "scan" "telegrams LINK read|write FILE" "--password-file FILE" "EXIT STATUS" \
    "interrupted by SIGINT or SIGTERM between two commands" "klvctl --com 3=/dev/ttyUSB0 write COM3 golden.cfg --verify"; do
    printf '%s' "$text" | grep -qF -- "$want" || { echo "not in the page: $want"; exit 1; }
done
