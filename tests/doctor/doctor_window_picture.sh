#!/bin/sh
# Draws doc/diagnose.png and doc/diagnose_en.png: the demo's modules on
# loopback, one of them moved to another subnet (klvctl net), a second serial
# device of the group dialout that the user nobody may not open, and klvset
# run as nobody on a virtual display with "Verbindung > Diagnose …" chosen.
# Run it as root; it makes a network namespace of its own, so nothing leaves
# loopback:
#
#   unshare -n sh tests/doctor/doctor_window_picture.sh build doc
#
# The clicks are screen positions of the window at scale 1.0 (no window
# manager): the menu "Verbindung", then its last entry.
set -e
# Its tools (clicks, screen grab) come with the project's own packages.
"$(dirname "$0")/../../scripts/deps" xdotool imagemagick
B=$(realpath "${1:-build}"); mkdir -p "${2:-doc}"; OUT=$(realpath "${2:-doc}")
D=$(mktemp -d); chmod 755 "$D"; mkdir -p "$D/data"; chmod 777 "$D/data"
ip link set lo up
P="--discovery-port 41535 --mac-port 41300 --ip-port 41100"
"$B/tools/klvsim/klvsim" --serial --pty-link "$D/klv0" --net-modules 3 $P > "$D/sim0.log" 2>&1 & S0=$!
"$B/tools/klvsim/klvsim" --serial --net-modules 0 --pty-link "$D/klv1" > "$D/sim1.log" 2>&1 & S1=$!
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1100x800x24 3>"$D/display" > "$D/xvfb.log" 2>&1 & XVFB=$!
K=
trap 'kill $S0 $S1 $K $XVFB 2>/dev/null; rm -rf "$D"' EXIT
sleep 1
export DISPLAY=:$(cat "$D/display")
chmod 0666 "$(readlink -f "$D/klv0")"
chgrp dialout "$(readlink -f "$D/klv1")"; chmod 0660 "$(readlink -f "$D/klv1")"
L="--broadcast 127.255.255.255 $P --com 3=$D/klv0 --com 4=$D/klv1"
"$B/ctl/klvctl" $L net mac:02-4B-4C-00-00-02 --ip 192.0.2.50 --mask 255.255.255.0 > /dev/null
printf '127.0.0.1\r\n' > "$D/data/iplist.txt"; chmod 666 "$D/data/iplist.txt"

picture() { # $1: file, $2: clicks before the menu
    HOME=$D QT_QPA_PLATFORM=xcb setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$B/shell/klvset" $L --data-dir "$D/data" --no-splash > "$D/klvset.log" 2>&1 & K=$!
    sleep 6
    sh -c "$2"
    xdotool mousemove 313 131 click 1; sleep 0.7; xdotool mousemove 338 219 click 1
    sleep 5
    G=$(for w in $(xdotool search --onlyvisible --pid $K); do
            xdotool getwindowgeometry --shell $w | paste -sd' '; done | grep 'WIDTH=760' | head -1)
    eval "$G"
    import -window root "$D/screen.png"
    convert "$D/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
    kill $K; wait $K 2>/dev/null || true; K=
}
picture "$OUT/diagnose.png" true
# Sprache > Englisch first.
picture "$OUT/diagnose_en.png" 'xdotool mousemove 240 131 click 1; sleep 0.7; xdotool mousemove 250 173 click 1; sleep 1'
