# Sourced by the scripts that run Qt programs (builds run some too).
#
# Qt asks for XDG_RUNTIME_DIR, a folder of the user's own with mode 0700, and
# warns at every start when it is not set, as for root without a login
# session (a container, CI, sudo -i). Such runs get a private folder in /tmp
# instead: one per user, kept between runs, used only when it is a real
# folder owned by this user with no rights for anyone else; otherwise a new
# one from mktemp.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    klv_runtime_dir="${TMPDIR:-/tmp}/klv-runtime-$(id -u)"
    mkdir -m 0700 "$klv_runtime_dir" 2>/dev/null || true
    if [[ ! -d $klv_runtime_dir || -L $klv_runtime_dir || ! -O $klv_runtime_dir ||
          $(stat -c %a "$klv_runtime_dir") != 700 ]]; then
        klv_runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/klv-runtime-$(id -u).XXXXXX")
    fi
    export XDG_RUNTIME_DIR=$klv_runtime_dir
    unset klv_runtime_dir
fi
