#!/bin/sh
# host_open.sh HOST LIBRARY EXPECTED: registers LIBRARY in a fresh registry,
# opens the browser through HOST (its close box pressed after a moment) and
# checks that HOST prints EXPECTED; unregistering leaves the CLSID root.
set -eu
host=$1 lib=$2 expected=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
reg=$dir/registry.reg
"$host" --registry "$reg" register "$lib"
grep -q 'InprocServer32' "$reg"
out=$("$host" --registry "$reg" --input 00-50-C2-00-00-01 --close-after 300 open)
echo "$out"
echo "$out" | grep -qx "$expected"
echo "$out" | grep -qx 'Output: (empty)'
"$host" --registry "$reg" unregister "$lib"
grep -q '^\[HKEY_CLASSES_ROOT\\CLSID\]$' "$reg"
! grep -qi 'Rt417ui.BrowseDlg' "$reg"
# Opened again after unregistering: the user is told how to register it.
if "$host" --registry "$reg" open 2>"$dir/err"; then exit 1; fi
cat "$dir/err"
grep -q 'Rt417ui.BrowseDlg is not registered' "$dir/err"
grep -q 'rt417host register /.*librt417ui.so' "$dir/err"
