#!/usr/bin/env bash
# install_test.sh DEB FOLDER: installs the package into a fresh Debian 12 root
# (debootstrap, kept as a tar file in FOLDER for the next run) as a user's
# `apt install ./klvset_*.deb` would, tries it there and removes it again:
#
#   - klvset --version, klvctl --help;
#   - klvctl scan against the packaged klvsim, on loopback only;
#   - the desktop entry's command started as a user under a virtual display,
#     F1 opens the help file (found in the installed data folder), the data
#     sheets lie where klvset looks for its shipped copies;
#   - apt purge leaves no file behind that was not there before the package
#     (its dependencies, brought in first, stay).
#
# Everything runs in a network namespace of its own with only loopback, so
# klvset's default broadcast address reaches nothing. Needs root, debootstrap
# and the Debian mirror (KLV_DEBIAN_MIRROR, default: the one apt uses here).
set -euo pipefail

deb=$(realpath "$1")
work=$2
mkdir -p "$work"
work=$(realpath "$work")

((EUID == 0)) || { echo "install-test: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
mirror=${KLV_DEBIAN_MIRROR:-http://deb.debian.org/debian}

say() { echo "install-test: $*"; }
fail() { echo "install-test: FAILED: $*" >&2; exit 1; }

start=$(date +%s)
minbase=$work/bookworm-minbase.tar
base=$work/bookworm-test-root.tar # minbase, the test's tools and its user
root=$work/root
mounted=()
cleanup() {
    local m
    for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do
        umount -l "${mounted[m]}" 2>/dev/null || true
    done
    mounted=()
    rm -rf "$root"
}
trap cleanup EXIT
enter_root() { # enter_root TAR: a fresh root from TAR with /proc and /dev
    cleanup
    mkdir -p "$root"
    tar -C "$root" -xf "$1"
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount --rbind /dev "$root/dev" && mounted+=("$root/dev")
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
apt_in_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@"; }

if [[ ! -f $minbase ]]; then
    say "debootstrap of a minimal bookworm root from $mirror (once; kept in $minbase)"
    rm -rf "$work/base"
    debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap"; }
    tar -C "$work/base" -cf "$minbase.part" . && mv "$minbase.part" "$minbase"
    rm -rf "$work/base"
fi
if [[ ! -f $base ]]; then
    # The tools of the test itself, before the first look at the file list.
    enter_root "$minbase"
    apt_in_root update >/dev/null
    apt_in_root install --no-install-recommends xvfb xauth xdotool iproute2 >/dev/null
    in_root useradd -m tester
    apt_in_root clean
    for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do umount -l "${mounted[m]}"; done
    mounted=()
    tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
fi
say "fresh root ready after $(($(date +%s) - start)) s"
enter_root "$base"
cp "$deb" "$root/tmp/"
apt_in_root update >/dev/null
snapshot() {
    in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /home \
        -o -path /var/cache -o -path /var/lib/apt -o -path /var/log -o -path /run \) -prune \
        -o -print | sort
}

say "apt install ./$(basename "$deb")"
t=$(date +%s)
# What the package needs comes first (as apt would bring it along), so that
# the look at the file list before the package shows everything the package
# itself is not responsible for; its removal must bring back exactly that.
needs=()
for field in Depends Recommends; do
    value=$(dpkg-deb -f "$deb" "$field")
    [[ -n $value ]] && needs+=("$value")
done
apt_in_root satisfy "${needs[@]}" >"$work/apt-install.log" 2>&1 ||
    { tail -20 "$work/apt-install.log" >&2; fail "apt satisfy: the package's dependencies"; }
snapshot >"$work/files-before.txt"
apt_in_root install "./tmp/$(basename "$deb")" >>"$work/apt-install.log" 2>&1 ||
    { tail -20 "$work/apt-install.log" >&2; fail "apt install"; }
say "installed in $(($(date +%s) - t)) s"

# Loopback only from here: a namespace whose one interface is lo.
as_tester() {
    unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
        chroot "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester LANG=C.UTF-8 \
        setpriv --reuid=tester --regid=tester --init-groups "$@"
}

in_root klvset --version | tee "$work/version.txt"
grep -q . "$work/version.txt" || fail "klvset --version printed nothing"
in_root klvctl --help >/dev/null || fail "klvctl --help"

cat >"$root/tmp/scan.sh" <<'EOF'
set -eu
klvsim --serial --pty-link /tmp/klv0 --net-modules 1 --bind 127.0.0.1 \
    --broadcast 127.255.255.255 --discovery-port 41535 --mac-port 41300 --ip-port 41100 \
    >/tmp/klvsim.log 2>&1 &
sim=$!
for i in $(seq 50); do [ -e /tmp/klv0 ] && break; sleep 0.1; done
klvctl --broadcast 127.255.255.255 --discovery-port 41535 --mac-port 41300 --ip-port 41100 \
    --com 3=/tmp/klv0 scan >/tmp/scan.txt
kill $sim
cat /tmp/scan.txt
grep -q 'COM3' /tmp/scan.txt
grep -q '02-4B-4C-00-00-01' /tmp/scan.txt
EOF
as_tester sh /tmp/scan.sh || fail "klvctl scan against klvsim"

# The desktop entry's command, as a desktop would start it.
desktop=$(ls "$root"/usr/share/applications/*.desktop)
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -n $exec_line ]] || fail "no Exec line in $desktop"
for sheet in ks20r_td.pdf ks20r_td_en.pdf; do
    [[ -f $root/usr/share/klvset/doc/$sheet ]] || fail "data sheet $sheet not installed"
done
cat >"$root/tmp/gui.sh" <<EOF
set -u
cd /home/tester
$exec_line --no-splash >/tmp/klvset.log 2>&1 &
app=\$!
main=\$(timeout 30 xdotool search --sync --onlyvisible --pid \$app 2>/dev/null | head -n 1)
[ -n "\$main" ] || { echo "no klvset window"; cat /tmp/klvset.log; exit 1; }
sleep 1
xdotool windowactivate --sync "\$main" 2>/dev/null || xdotool windowfocus --sync "\$main"
xdotool key --window "\$main" F1
help=\$(timeout 15 xdotool search --sync --onlyvisible --name ' - (Hilfe|Help) - ' | head -n 1)
status=0
if [ -n "\$help" ]; then
    echo "help window: \$(xdotool getwindowname "\$help")"
else
    echo "no help window after F1; windows:"
    for w in \$(xdotool search --onlyvisible --name .); do xdotool getwindowname "\$w"; done
    status=1
fi
kill \$app; wait \$app
exit \$status
EOF
as_tester xvfb-run -a sh /tmp/gui.sh || fail "klvset from the desktop entry, help with F1"

say "apt purge klvset"
apt_in_root purge klvset >"$work/apt-purge.log" 2>&1 || fail "apt purge"
snapshot >"$work/files-after.txt"
if ! diff "$work/files-before.txt" "$work/files-after.txt" >"$work/files-left.txt"; then
    cat "$work/files-left.txt" >&2
    fail "the purge left files behind or took some away (above)"
fi
say "passed in $(($(date +%s) - start)) s"
