#!/bin/sh
# scan_blocked.sh KLVCTL: a COM entry whose device another program holds is
# listed by `klvctl scan` with that program's name, not left out silently, in
# the language of --lang, else of the locale. Here the holder is this shell.
# Loopback only: the discovery goes to 127.255.255.255 on a port of its own.
set -eu
klvctl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
exec 9>"$dir/ttyUSB7"
flock -n 9
scan() { # scan "VAR=VALUE ..." SCAN-OPTIONS...: the locale variables given
    # Called in a subshell ($(...)), which would hold the device too.
    exec 9>&-
    vars=$1
    shift
    # shellcheck disable=SC2086 # one word per assignment
    env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 $vars "$klvctl" --broadcast 127.255.255.255 \
        --discovery-port 45871 --mac-port 45872 --ip-port 45873 --com "5=$dir/ttyUSB7" \
        scan "$@"
}
expect() { # expect TEXT OUTPUT
    printf '%s\n' "$2" | grep -qF -- "$1" || { printf 'missing: %s\n' "$1" >&2; exit 1; }
}
english="  COM5 ($dir/ttyUSB7) is in use by sh (pid $$)"
german="  COM5 ($dir/ttyUSB7) wird von sh (pid $$) benutzt"

out=$(scan "" --lang en)
echo "$out"
expect "COM ports that cannot be used:" "$out"
expect "$english" "$out"
out=$(scan "" --lang de)
echo "$out"
expect "$german" "$out"
# Without --lang: LC_ALL before LANG.
expect "$german" "$(scan "LANG=de_DE.UTF-8")"
expect "$english" "$(scan "LC_ALL=en_GB.UTF-8 LANG=de_DE.UTF-8")"
json=$(scan "" --json --lang en)
echo "$json"
expect "\"com_blocked\":[{\"link\":\"COM5\",\"reason\":\"COM5 ($dir/ttyUSB7) is in use by" "$json"
