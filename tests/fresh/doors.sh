#!/usr/bin/env bash
# The make doors on a newcomer's machine: a minimal Debian root of one release (debootstrap
# --variant=minbase, from the machine's own package source), where the README's first step
# (apt-get install git make) is all there is before the first command. In it, as root:
#   make build   with the play set's packages alone, and the capture tool built without valgrind
#                refuses --profile-frames instead of ignoring it
#   make check   the unit tests' door
#   make web     the browser build
# or, with the mode `test` (make fresh-test), the whole `make test`, the root trusting the same
# extra certificate authorities as the machine (npm reaches its registry through them).
# The checkout is the source tree's committed HEAD, cloned inside the root with the root's own git.
# A door that fails fails the test with its last lines. Without root, or without the package
# source, the test says why and is skipped (status 77); so it is inside such a root itself.
#
# The base root is made once and kept in WORK_DIR (SUITE-base), with the packages downloaded so far
# (debs/, seeded from the machine's own apt cache), so a rerun costs a copy and little download.
# Everything mounted inside the root lives in a mount namespace of this test's own, so a test
# killed half-way leaves nothing mounted behind (see root.sh for the rest of the care taken).
#
# usage: doors.sh SOURCE_DIR WORK_DIR SUITE [doors|test]   (FRESH_KEEP=1 keeps the used root)
set -u -o pipefail

source_dir=$(realpath "${1:?usage: $0 SOURCE_DIR WORK_DIR SUITE}")
work=${2:?usage: $0 SOURCE_DIR WORK_DIR SUITE}
suite=${3:?usage: $0 SOURCE_DIR WORK_DIR SUITE}
mode=${4:-doors}
if [[ $mode != doors && $mode != test ]]; then
    echo "usage: $0 SOURCE_DIR WORK_DIR SUITE [doors|test]" >&2
    exit 2
fi
here=$(dirname "$(realpath "$0")")
skip_status=77
jobs=${JOBS:-2}
# shellcheck source=tests/fresh/root.sh
. "$here/root.sh"

skip() {
    echo "SKIP: fresh $suite: $*"
    exit $skip_status
}

# Outside the private mount namespace: the reasons to skip, then into it.
if [ -z "${FRESH_PRIVATE_MOUNTS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, chroot and mounts)"
    [ ! -e "/$root_marker" ] || skip "runs in a fresh root already; no roots inside roots"
    for tool in debootstrap chroot unshare findmnt; do
        command -v "$tool" >/dev/null 2>&1 || skip "needs $tool (make deps installs debootstrap)"
    done
    mirror=$(root_mirror) ||
        skip "no package source in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list"
    root_reachable "$mirror" "$suite" ||
        skip "package source $mirror has no $suite for this machine"
    mkdir -p "$work" || exit 1
    work=$(realpath "$work")
    # Mounts left by a run of an earlier way of doing this, or by a debootstrap that was killed.
    root_unmount_all "$work" || exit 1
    FRESH_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private -- \
        flock "$work/$suite.lock" bash "$0" "$source_dir" "$work" "$suite" "$mode"
fi

root=$work/$suite-$mode
log=$work/$suite-$mode.log
cleanup() {
    if [[ ${FRESH_KEEP:-} == 1 ]]; then
        root_unmount_all "$root" && echo "fresh $suite: root kept in $root"
    else
        root_keep_debs "$root" "$work/debs"
        root_remove "$root"
    fi
}

# door NAME COMMAND...: runs one step inside the root, its output in the log; on failure, says which
# step and shows its last lines.
door() {
    local name=$1 start status=0
    shift
    start=$(date +%s)
    echo "=== $name" >>"$log"
    root_run "$root" bash -c "$*" >>"$log" 2>&1 || status=$?
    if [ $status -ne 0 ]; then
        echo "FAIL: fresh $suite: $name failed (status $status); its last lines ($log):"
        tail -n 30 "$log" | sed 's/^/    /'
        exit 1
    fi
    echo "ok: fresh $suite: $name ($(($(date +%s) - start)) s)"
}

# The steps, in one function that bash reads whole before running it: a checkout changing under a
# running test does not change what it runs.
main() {
    : >"$log"
    trap cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    commit=$(git -C "$source_dir" rev-parse HEAD) || exit 1
    if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
        echo "note: fresh $suite: tries the committed $commit; changes not committed are not in it"
    fi

    start=$(date +%s)
    root_base "$suite" "$work/$suite-base" "$work/debs" || exit 1
    echo "ok: fresh $suite: base root ready ($(($(date +%s) - start)) s)"
    root_copy "$work/$suite-base" "$root" || exit 1
    root_mount "$root" || {
        echo "FAIL: fresh $suite: cannot mount /proc, /sys and /dev in the root" >&2
        exit 1
    }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    root_seed_debs "$work/debs" "$root/var/cache/apt/archives"
    git -C "$source_dir" bundle create "$root/tmp/spintunnel.bundle" HEAD >>"$log" 2>&1 || exit 1

    door "apt-get install git make (the README's first step)" \
        "apt-get update -q && apt-get install -y -q git make"
    door "git clone" "git -c advice.detachedHead=false clone -q /tmp/spintunnel.bundle \
            /root/spintunnel && test \"\$(git -C /root/spintunnel rev-parse HEAD)\" = $commit"
    if [[ $mode == test ]]; then
        door "the machine's certificate authorities" "apt-get install -y -q ca-certificates &&
            mkdir -p /usr/local/share/ca-certificates"
        find /usr/local/share/ca-certificates -maxdepth 1 -name '*.crt' \
            -exec cp -t "$root/usr/local/share/ca-certificates" {} +
        door "update-ca-certificates" "update-ca-certificates"
        door "make test" "cd /root/spintunnel && make test JOBS=$jobs"
        echo "fresh $suite: make test passed ($(($(date +%s) - start)) s in all)"
        exit 0
    fi
    door "make build (the play set alone)" "cd /root/spintunnel && make build JOBS=$jobs"
    # valgrind came with no door so far, so the capture tool has no callgrind hooks: it must say so.
    door "spintunnel-capture refuses --profile-frames without valgrind" '
        if dpkg-query -W -f="\${Status}" valgrind 2>/dev/null | grep -q "ok installed"; then
            echo "valgrind is installed: the play set should not bring it"
            exit 1
        fi
        status=0
        /root/spintunnel/build/spintunnel-capture --frames 1 --profile-frames 1:1 2>/tmp/said ||
            status=$?
        cat /tmp/said
        [ $status -eq 2 ] && grep -q "needs a build with valgrind" /tmp/said || {
            echo "spintunnel-capture --profile-frames: status $status, not a refusal with status 2"
            exit 1; }'
    door "make check" "cd /root/spintunnel && make check JOBS=$jobs"
    door "make web" "cd /root/spintunnel && make web JOBS=$jobs &&
        test -s build-web/site/index.wasm"
    echo "fresh $suite: every door passed ($(($(date +%s) - start)) s in all)"
}
main; exit $?
