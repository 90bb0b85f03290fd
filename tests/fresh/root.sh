# shellcheck shell=bash
# Minimal Debian roots for trying the make doors the way a newcomer's machine meets them: made by
# debootstrap from the machine's own package source, kept between runs, copied for each try, and
# entered with only the few mounts the doors need. Sourced by the scripts beside it; needs root.
#
# The one rule that matters most here: a root is never removed or copied while anything is mounted
# inside it, since removing through a live bind of the machine's /dev, /proc or /sys would harm the
# machine itself. Every mount this file makes is a fresh one (proc, sysfs, a private tmpfs for
# /dev), never a bind of the machine's own, and every removal checks first and stays on one file
# system.

# Every root made here carries this file at its top: a base is complete once it is there, and a
# test finding it at / knows it runs inside such a root.
root_marker=.spintunnel-fresh-root

# The package source the machine's own apt uses for the main archive (not the security one).
root_mirror() {
    local sources=/etc/apt/sources.list.d/debian.sources uri
    if [ -r "$sources" ]; then
        uri=$(awk '/^URIs:/ {
                       for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
            "$sources")
    fi
    if [ -z "${uri:-}" ] && [ -r /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) {
                   if ($i !~ /security/) { print $i; exit } break } }' /etc/apt/sources.list)
    fi
    [ -n "${uri:-}" ] && echo "$uri"
}

# The mount points at or below a directory, deepest first.
root_mounts() {
    local dir
    dir=$(realpath -m -- "$1")
    findmnt -rn -o TARGET | awk -v d="$dir" '$0 == d || index($0, d "/") == 1' | sort -r
}

# Unmounts everything at or below a directory (a stale mount from a killed run too). Fails, saying
# what is left, when something stays mounted.
root_unmount_all() {
    local dir=$1 target left
    for _ in 1 2 3; do
        while read -r target; do
            [ -n "$target" ] && umount -- "$target" 2>/dev/null
        done < <(root_mounts "$dir")
        [ -z "$(root_mounts "$dir")" ] && return 0
        sleep 1
    done
    # A process still inside: detach lazily, so nothing of the root stays reachable by path.
    while read -r target; do
        [ -n "$target" ] && umount -l -- "$target" 2>/dev/null
    done < <(root_mounts "$dir")
    left=$(root_mounts "$dir")
    if [ -n "$left" ]; then
        echo "fresh: still mounted under $dir: $left" >&2
        return 1
    fi
}

# Removes a root, only once nothing is mounted inside it, and never crossing into another file
# system.
root_remove() {
    local dir=$1
    [ -e "$dir" ] || return 0
    root_unmount_all "$dir" || return 1
    rm -rf --one-file-system -- "$dir"
}

# Copies a root (both unmounted).
root_copy() {
    local from=$1 to=$2
    root_unmount_all "$from" || return 1
    root_remove "$to" || return 1
    cp -a -- "$from" "$to"
}

# The mounts the doors need inside a root: /proc, /sys, and a /dev of its own holding the few
# devices a build and apt use. The machine's /dev is never bound in.
root_mount() {
    local root=$1
    mount -t proc proc "$root/proc" &&
        mount -t sysfs -o ro sysfs "$root/sys" &&
        mount -t tmpfs -o mode=755,nosuid devtmp "$root/dev" || return 1
    local node name major minor
    for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
        read -r name major minor <<<"$node"
        mknod -m 666 "$root/dev/$name" c "$major" "$minor" || return 1
    done
    mkdir -p "$root/dev/pts" "$root/dev/shm" &&
        mount -t devpts -o newinstance,ptmxmode=666 devpts "$root/dev/pts" &&
        ln -s pts/ptmx "$root/dev/ptmx" &&
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" &&
        ln -s /proc/self/fd "$root/dev/fd" &&
        ln -s /proc/self/fd/0 "$root/dev/stdin" &&
        ln -s /proc/self/fd/1 "$root/dev/stdout" &&
        ln -s /proc/self/fd/2 "$root/dev/stderr"
}

# Runs a command as root inside a root, with a clean environment and a login shell's PATH.
root_run() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# Gives apt in a root the packages already downloaded (by the machine's apt or an earlier run),
# as hard links where it can: apt checks each against its index before using it.
root_seed_debs() {
    local debs=$1 into=$2
    mkdir -p "$into"
    find "$debs" -maxdepth 1 -name '*.deb' -print0 |
        xargs -0 -r cp -n -l -t "$into" -- 2>/dev/null ||
        find "$debs" -maxdepth 1 -name '*.deb' -print0 | xargs -0 -r cp -n -t "$into" --
}

# Makes the base root of a Debian release once, at DIR: a debootstrap minbase from the machine's
# package source, reusing the packages in DEBS (seeded from the machine's own apt cache) and
# adding what it downloads there. A base half made by a killed run is made again.
root_base() {
    local suite=$1 dir=$2 debs=$3 mirror
    if [ -f "$dir/$root_marker" ]; then
        return 0
    fi
    mirror=$(root_mirror) || {
        echo "fresh: no package source in /etc/apt/sources.list.d/debian.sources" \
            "or /etc/apt/sources.list" >&2
        return 1
    }
    mkdir -p "$debs" || return 1
    root_seed_debs /var/cache/apt/archives "$debs"
    root_remove "$dir.partial" || return 1
    mkdir -p "$dir.partial" || return 1
    if ! debootstrap --variant=minbase --cache-dir="$(realpath "$debs")" "$suite" "$dir.partial" \
        "$mirror" >"$dir.log" 2>&1; then
        echo "fresh: debootstrap $suite from $mirror failed; its last lines ($dir.log):" >&2
        tail -n 15 "$dir.log" >&2
        root_remove "$dir.partial"
        return 1
    fi
    # debootstrap leaves its own package copies inside; apt finds them in DEBS from now on.
    rm -f "$dir.partial"/var/cache/apt/archives/*.deb
    root_remove "$dir" && mv -- "$dir.partial" "$dir" && touch "$dir/$root_marker"
}

# Whether the package source answers for a release (an unreachable one is no fault of the game).
root_reachable() {
    local mirror=$1 suite=$2 url
    url="$mirror/dists/$suite/Release"
    if command -v wget >/dev/null 2>&1; then
        wget -q -T 20 -t 2 -O /dev/null "$url"
    elif command -v curl >/dev/null 2>&1; then
        curl -fsS -m 40 -o /dev/null "$url"
    else
        return 0
    fi
}

# Keeps the packages apt downloaded in a root for the next one (hard links where it can).
root_keep_debs() {
    local root=$1 debs=$2
    [ -d "$root/var/cache/apt/archives" ] || return 0
    mkdir -p "$debs" && root_seed_debs "$root/var/cache/apt/archives" "$debs"
}
