#!/usr/bin/env bash
# klvctl's bash completion as bash runs it: the script the build wrote is
# sourced, registered with complete, and asked for the words of a few command
# lines. $1: the completion script, $2: the built klvctl (for the COM names).
set -u
script=$1
klvctl=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/golden.cfg" "$dir/app.hex"

# shellcheck source=/dev/null
source "$script" || { echo "cannot source $script"; exit 1; }
complete -p klvctl | grep -q -- '-F _klvctl' || { echo "klvctl is not registered"; exit 1; }

failed=0
# expect "WORDS..." -- what must be offered -- what must not
check() {
    local line=$1 want=$2 not=${3:-}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$klvctl
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _klvctl
    local got=" ${COMPREPLY[*]} " w
    for w in $want; do
        [[ $got == *" $w "* ]] || { echo "'$line': $w not offered (got:$got)"; failed=1; }
    done
    for w in $not; do
        [[ $got != *" $w "* ]] || { echo "'$line': $w offered (got:$got)"; failed=1; }
    done
}

check "klvctl " "scan read write clear watchdog telegrams firmware net report" "--json"
check "klvctl wr" "write" "read"
check "klvctl --" "--broadcast --com --help" "--verify"
check "klvctl write COM3 x.cfg --v" "--verify" "--json --save"
check "klvctl read --" "--json --save --com --broadcast" "--verify --pdf"
check "klvctl --com 7=/dev/null read C" "COM7"
check "klvctl read m" "mac:"
check "klvctl write COM3 $dir/gol" "$dir/golden.cfg"
check "klvctl read COM3 --save $dir/g" "$dir/golden.cfg"
check "klvctl telegrams COM3 " "read write"
check "klvctl report x.cfg --lang " "de en"
check "klvctl firmware --check $dir/a" "$dir/app.hex"
check "klvctl scan " "" "COM7 mac:"
exit $failed
