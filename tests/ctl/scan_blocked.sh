#!/bin/sh
# scan_blocked.sh KLVCTL: a COM entry whose device another program holds is
# listed by `klvctl scan` with that program's name, not left out silently.
# Here the holder is this shell. Loopback only: the discovery goes to
# 127.255.255.255 on a port of its own.
set -eu
klvctl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
exec 9>"$dir/ttyUSB7"
flock -n 9
scan() {
    "$klvctl" --broadcast 127.255.255.255 --discovery-port 45871 --mac-port 45872 \
        --ip-port 45873 --com "5=$dir/ttyUSB7" scan "$@" 9>&-
}
out=$(scan)
echo "$out"
echo "$out" | grep -q "^COM ports that cannot be used:$"
echo "$out" | grep -qF "  COM5 ($dir/ttyUSB7) is in use by sh (pid $$)"
json=$(scan --json)
echo "$json"
echo "$json" | grep -qF "\"com_blocked\":[{\"link\":\"COM5\",\"reason\":\"COM5 ($dir/ttyUSB7) is in use by"
