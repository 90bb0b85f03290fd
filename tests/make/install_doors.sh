#!/usr/bin/env bash
# Each make door installs the package set its purpose needs and no more: a player's `make play`
# asks for the compiler and the game's libraries, never the browsers, sanitizers or packaging tools
# the tests use, and runs no npm. The install script runs on a stand-in machine where nothing is
# installed (stand-ins for dpkg-query, apt-get and npm record what they are asked), once as
# Debian 12 and once as Debian 13, whose clang differ and with them the package of its fuzzing and
# sanitizer runtimes (the stand-in apt-cache answers as each would); the Makefile's doors are read
# with `make -n`, so nothing is built.
#
# usage: install_doors.sh SOURCE_DIR
set -u -o pipefail

source_dir=${1:?usage: $0 SOURCE_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/spintunnel-install-doors.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A copy of the script beside a web test folder with a lockfile and no node_modules, so npm ci
# would be due; stand-ins on the PATH.
mkdir -p "$work/tree/scripts" "$work/tree/tests/web" "$work/bin"
cp "$source_dir/scripts/install-deps.sh" "$work/tree/scripts/"
echo '{}' >"$work/tree/tests/web/package-lock.json"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$LOG"
[ "$1" = update ] && touch "$LISTS"
exit 0
EOF
# What `apt-cache depends clang` says on a release whose clang is CLANG_VERSION, once the package
# lists are there (LISTS); nothing without them, as on a machine that never ran apt-get update.
cat >"$work/bin/apt-cache" <<'EOF'
#!/bin/sh
[ -e "$LISTS" ] && [ "$*" = "depends clang" ] && [ -n "$CLANG_VERSION" ] || exit 0
printf 'clang\n  Depends: clang-%s\n  Breaks: <clang-3.2>\n' "$CLANG_VERSION"
EOF
cat >"$work/bin/npm" <<'EOF'
#!/bin/sh
echo "npm $*" >>"$LOG"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$work/bin/"*

# install SET...: the packages the script asked apt-get to install, one a line, and whether it ran
# npm ci (the line "npm ci"), on the release whose clang is CLANG_VERSION, package lists fetched.
# CLANG_VERSION=14 is Debian 12's, 19 Debian 13's.
CLANG_VERSION=14
run_install() {
    : >"$work/log"
    LOG=$work/log LISTS=$work/lists CLANG_VERSION=$CLANG_VERSION PATH="$work/bin:$PATH" \
        "$work/tree/scripts/install-deps.sh" "$@" >"$work/out" 2>&1
}
install() {
    touch "$work/lists"
    run_install "$@" || fail "install-deps.sh $* failed: $(tail -n 3 "$work/out")"
    awk '$1 == "apt-get" && $2 == "install" {
             for (i = 3; i <= NF; i++) if ($i !~ /^-/) print $i }
         $1 == "npm" && $2 == "ci" { print "npm ci" }' "$work/log" | sort
}

# set, packages it must ask for, packages it must not, whether npm ci runs; RT stands for the
# release's runtime package (libclang-rt-N-dev, N the version of its clang)
cases=(
    "play|g++ cmake make pkg-config freeglut3-dev libglu1-mesa-dev libgl-dev libpng-dev libopenal-dev|libgtest-dev emscripten clang RT chromium firefox-esr valgrind lintian xvfb nodejs debootstrap|no"
    "web|emscripten cmake make imagemagick|freeglut3-dev libgtest-dev clang chromium firefox-esr valgrind xvfb|no"
    "fuzz|clang RT g++ freeglut3-dev libpng-dev libopenal-dev|libgtest-dev emscripten chromium firefox-esr valgrind xvfb|no"
    "check|libgtest-dev g++ freeglut3-dev libopenal-dev python3 python3-mpmath|emscripten clang RT chromium firefox-esr valgrind xvfb|no"
    "crosscheck|g++ clang emscripten nodejs g++-aarch64-linux-gnu qemu-user cmake freeglut3-dev libgl-dev libglu1-mesa-dev|libgtest-dev RT chromium firefox-esr valgrind lintian xvfb debootstrap|no"
    "test|libgtest-dev emscripten clang RT chromium chromium-driver firefox-esr webkit2gtk-driver valgrind lintian xvfb apitrace libopenal-dev debootstrap g++-aarch64-linux-gnu qemu-user||yes"
)
for CLANG_VERSION in 14 19; do
    runtime=libclang-rt-$CLANG_VERSION-dev
    for case in "${cases[@]}"; do
        IFS='|' read -r set wanted unwanted npm <<<"${case//RT/$runtime}"
        asked=$(install "$set")
        for package in $wanted; do
            grep -qxF "$package" <<<"$asked" ||
                fail "clang $CLANG_VERSION: $set: does not install $package"
        done
        for package in $unwanted; do
            grep -qxF "$package" <<<"$asked" &&
                fail "clang $CLANG_VERSION: $set: installs $package, which it does not need"
        done
        # No runtime package but its own clang's: another clang's does not exist on this release.
        other=$(grep -E '^lib(clang-rt|fuzzer|clang-common)-[0-9]+-dev$' <<<"$asked" |
            grep -vxF "$runtime")
        [[ -z $other ]] ||
            fail "clang $CLANG_VERSION: $set: asks for runtimes other than $runtime:" $other
        if [[ $npm == yes ]]; then
            grep -qxF "npm ci" <<<"$asked" || fail "$set: runs no npm ci for the web tests"
        else
            grep -qxF "npm ci" <<<"$asked" && fail "$set: runs npm ci, which only the tests need"
        fi
        echo "ok: clang $CLANG_VERSION: $set asks for $(grep -cvxF "npm ci" <<<"$asked") packages"
    done
done

# A machine that never fetched its package lists: the fuzzing runtime is chosen once they are
# fetched, and they are fetched once.
CLANG_VERSION=19
rm -f "$work/lists"
run_install fuzz || fail "fuzz without package lists failed: $(tail -n 3 "$work/out")"
grep -qx "apt-get install .* libclang-rt-19-dev" "$work/log" ||
    fail "fuzz without package lists does not install libclang-rt-19-dev: $(cat "$work/log")"
[[ $(grep -c "^apt-get update" "$work/log") == 1 ]] ||
    fail "fuzz without package lists fetches them $(grep -c "^apt-get update" "$work/log") times"
# A release whose apt names no clang-N: refused with a reason, nothing installed.
CLANG_VERSION=
if run_install fuzz; then
    fail "fuzz went on with no clang known to apt"
fi
grep -q "install-deps: apt names no clang-N" "$work/out" ||
    fail "fuzz with no clang known to apt does not say why: $(tail -n 2 "$work/out")"
grep -q "^apt-get install" "$work/log" && fail "fuzz with no clang known to apt installed packages"
CLANG_VERSION=14

# Every set's packages are among the test set's: make test stays the one door that has them all.
all=$(install test)
for set in play web fuzz check crosscheck; do
    for package in $(install "$set"); do
        grep -qxF "$package" <<<"$all" || fail "test lacks $package, which $set installs"
    done
done
# A set that does not exist is refused, not taken as an empty one.
if run_install nosuchset; then
    fail "an unknown set was accepted"
fi

# The Makefile's doors, each with the set it asks for first.
doors=("play play" "build play" "web web" "play-web web" "fuzz-build fuzz" "check check"
    "crosscheck crosscheck" "test test")
for door in "${doors[@]}"; do
    read -r target set <<<"$door"
    planned=$(make -n -s -C "$source_dir" "$target" BUILD_DIR="$work/build" \
        WEB_BUILD_DIR="$work/build-web" FUZZ_BUILD_DIR="$work/build-fuzz" 2>/dev/null)
    first=$(grep -m 1 -o 'install-deps\.sh .*' <<<"$planned")
    [[ $first == "install-deps.sh $set" ]] ||
        fail "make $target installs with '${first:-nothing}', not 'install-deps.sh $set'"
done
# make play builds the program alone, not the tests.
planned=$(make -n -s -C "$source_dir" play BUILD_DIR="$work/build" 2>/dev/null)
grep -q -- '--target spintunnel$' <<<"$planned" || fail "make play builds more than the program"

((failures == 0)) || exit 1
echo "all checks passed"
