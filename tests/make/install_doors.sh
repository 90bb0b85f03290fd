#!/usr/bin/env bash
# Each make door installs the package set its purpose needs and no more: a player's `make play`
# asks for the compiler and the game's libraries, never the browsers, sanitizers or packaging tools
# the tests use, and runs no npm. The install script runs on a stand-in machine where nothing is
# installed (stand-ins for dpkg-query, apt-get and npm record what they are asked); the Makefile's
# doors are read with `make -n`, so nothing is built.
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
# npm ci (the line "npm ci").
install() {
    : >"$work/log"
    LOG=$work/log PATH="$work/bin:$PATH" "$work/tree/scripts/install-deps.sh" "$@" \
        >"$work/out" 2>&1 || fail "install-deps.sh $* failed: $(tail -n 3 "$work/out")"
    awk '$1 == "apt-get" && $2 == "install" {
             for (i = 3; i <= NF; i++) if ($i !~ /^-/) print $i }
         $1 == "npm" && $2 == "ci" { print "npm ci" }' "$work/log" | sort
}

# set, packages it must ask for, packages it must not, whether npm ci runs
cases=(
    "play|g++ cmake make pkg-config freeglut3-dev libglu1-mesa-dev libgl-dev libpng-dev libopenal-dev|libgtest-dev emscripten clang libfuzzer-14-dev chromium firefox-esr valgrind lintian xvfb nodejs|no"
    "web|emscripten cmake make imagemagick|freeglut3-dev libgtest-dev clang chromium firefox-esr valgrind xvfb|no"
    "fuzz|clang libfuzzer-14-dev g++ freeglut3-dev libpng-dev libopenal-dev|libgtest-dev emscripten chromium firefox-esr valgrind xvfb|no"
    "check|libgtest-dev g++ freeglut3-dev libopenal-dev|emscripten clang chromium firefox-esr valgrind xvfb|no"
    "test|libgtest-dev emscripten clang libfuzzer-14-dev chromium chromium-driver firefox-esr webkit2gtk-driver valgrind lintian xvfb apitrace libopenal-dev||yes"
)
for case in "${cases[@]}"; do
    IFS='|' read -r set wanted unwanted npm <<<"$case"
    asked=$(install "$set")
    for package in $wanted; do
        grep -qxF "$package" <<<"$asked" || fail "$set: does not install $package"
    done
    for package in $unwanted; do
        grep -qxF "$package" <<<"$asked" && fail "$set: installs $package, which it does not need"
    done
    if [[ $npm == yes ]]; then
        grep -qxF "npm ci" <<<"$asked" || fail "$set: runs no npm ci for the web tests"
    else
        grep -qxF "npm ci" <<<"$asked" && fail "$set: runs npm ci, which only the tests need"
    fi
    echo "ok: $set asks for $(grep -cvxF "npm ci" <<<"$asked") packages"
done

# Every set's packages are among the test set's: make test stays the one door that has them all.
all=$(install test)
for set in play web fuzz check; do
    for package in $(install "$set"); do
        grep -qxF "$package" <<<"$all" || fail "test lacks $package, which $set installs"
    done
done
# A set that does not exist is refused, not taken as an empty one.
if LOG=$work/log PATH="$work/bin:$PATH" "$work/tree/scripts/install-deps.sh" nosuchset \
    >/dev/null 2>&1; then
    fail "an unknown set was accepted"
fi

# The Makefile's doors, each with the set it asks for first.
doors=("play play" "build play" "web web" "play-web web" "fuzz-build fuzz" "check check"
    "test test")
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
