#!/usr/bin/env bash
# The care root.sh takes with mounts, on small stand-in roots: a root is removed or copied only once
# nothing is mounted inside it, so a bind of a machine folder left in it (as a killed run might
# leave) loses nothing, and stale mounts, nested or busy, are all gone afterwards. The machine folder
# is a scratch one on the same file system, where rm --one-file-system alone would not stop at it.
# Runs in a mount namespace of its own; needs root (skipped, status 77, without).
#
# usage: root_cleanup.sh SOURCE_DIR
set -u -o pipefail

source_dir=${1:?usage: $0 SOURCE_DIR}
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null 2>&1; then
    echo "SKIP: needs root and unshare to mount"
    exit 77
fi
# Inside a fresh root (make fresh-test) / is no mount point, so no mount namespace can be made
# private there; the doors' test skips for the same reason.
# shellcheck source=tests/fresh/root.sh
. "$source_dir/tests/fresh/root.sh"
if [ -e "/$root_marker" ]; then
    echo "SKIP: runs in a fresh root already; no roots inside roots"
    exit 77
fi
if [ -z "${ROOT_CLEANUP_PRIVATE:-}" ]; then
    ROOT_CLEANUP_PRIVATE=1 exec unshare --mount --propagation private -- bash "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/spintunnel-root-cleanup.XXXXXX") || exit 1
trap 'root_unmount_all "$work"; rm -rf --one-file-system -- "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A stand-in root with the mount points a real one has, and a machine folder with a file in it.
fresh_case() {
    root_unmount_all "$work" && rm -rf --one-file-system -- "${work:?}"/* || exit 1
    mkdir -p "$work/root/proc" "$work/root/sys" "$work/root/dev" "$work/root/etc" "$work/machine"
    echo keep >"$work/machine/precious"
    echo mine >"$work/root/etc/file"
}

# each case: what is left mounted in the root, then what is done with it
cases=(
    "a bind of a machine folder|bind|remove"
    "a bind of a machine folder, copied|bind|copy"
    "the doors' own mounts, nested|own|remove"
    "the doors' own mounts, copied|own|copy"
    "a busy bind (a process inside it)|busy|remove"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name mounts action <<<"$case"
    failed_before=$failures
    fresh_case
    busy_pid=
    case $mounts in
    bind) mount --bind "$work/machine" "$work/root/dev" ;;
    own) root_mount "$work/root" || fail "$name: root_mount failed" ;;
    busy)
        mount --bind "$work/machine" "$work/root/dev"
        (cd "$work/root/dev" && exec sleep 60) &
        busy_pid=$!
        ;;
    esac
    case $action in
    remove)
        root_remove "$work/root" || fail "$name: root_remove failed"
        [ ! -e "$work/root" ] || fail "$name: the root is still there"
        ;;
    copy)
        root_copy "$work/root" "$work/copy" || fail "$name: root_copy failed"
        [ -f "$work/copy/etc/file" ] || fail "$name: the copy lacks the root's own files"
        [ -z "$(ls -A "$work/copy/dev")" ] || fail "$name: the copy holds what was mounted at /dev"
        ;;
    esac
    [ -f "$work/machine/precious" ] || fail "$name: a file of the machine folder is gone"
    left=$(root_mounts "$work")
    [ -z "$left" ] || fail "$name: still mounted: $left"
    [ -z "$busy_pid" ] || kill "$busy_pid" 2>/dev/null
    wait 2>/dev/null
    ((failures == failed_before)) && echo "ok: $name"
done

((failures == 0)) || exit 1
echo "all checks passed"
