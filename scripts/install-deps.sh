#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, and only those missing. Each make door asks for
# its own set, so a player never waits for the browsers, sanitizers and packaging tools the tests
# use. Safe to run again and again; uses sudo when not root.
#
# usage: install-deps.sh [--list] SET...   (SET: play, web, fuzz, check, crosscheck, test; default
#        test)
#   --list  prints the packages the sets name, one a line, and installs nothing
set -euo pipefail

# The desktop game: compiler and build tools, and the libraries it links (OpenAL for its sound).
set_play=(
    cmake g++ make pkg-config
    freeglut3-dev libglu1-mesa-dev libgl-dev libpng-dev libopenal-dev
)
# The browser build: Emscripten's compiler, ImageMagick for the site's icons, and Python to serve
# the site (make play-web). No desktop libraries: the game brings its own GL subset on WebGL.
set_web=(
    cmake make emscripten imagemagick python3
)
# The libFuzzer targets: clang++ and its fuzzing and sanitizer runtimes, over the game's own build
# needs. The runtimes' package carries the version of the clang the release installs, so it is
# asked of apt when the set is chosen (see clang_runtime below).
set_fuzz=(
    "${set_play[@]}"
    clang @clang-runtime
)
# The quick check (make check): the unit tests' framework over the game's own build needs, and
# Python for the checks written in it (the game's maths against mpmath's arbitrary precision, the
# crosscheck's reports, the random games).
set_check=(
    "${set_play[@]}"
    libgtest-dev python3 python3-mpmath
)
# The same game from every build (make crosscheck): the game's build needs (its GL headers too,
# which every processor shares), clang++, Emscripten and node to run its WebAssembly, and g++ for
# 64-bit ARM with qemu to run what it builds (the same package names on Debian 12 and 13).
set_crosscheck=(
    "${set_play[@]}"
    clang emscripten nodejs python3 g++-aarch64-linux-gnu qemu-user
)
# Every test (make test): all of the above, and what the tests drive the game and its builds with.
set_test=(
    "${set_check[@]}" "${set_web[@]}" "${set_fuzz[@]}" "${set_crosscheck[@]}"
    # real rendering without a screen: X server, Mesa's software renderer, input and capture tools
    xvfb xauth libgl1-mesa-dri xdotool x11-utils apitrace
    # a test helper that closes the game's window the way a window manager does
    libx11-dev
    # memory checks and profiles
    valgrind
    # checks of the installed game and its Debian package
    desktop-file-utils appstream lintian dpkg-dev file man-db
    # the make doors tried on freshly made minimal Debian roots (the fresh tests)
    debootstrap
    # a real headless browser to test the web build in
    chromium chromium-driver python3-selenium python3-pil
    # the same tests in Firefox and in WebKit (Safari's engine), each under xvfb; Firefox is driven
    # by puppeteer-core from npm, under node
    firefox-esr webkit2gtk-driver nodejs
)
sets="play web fuzz check crosscheck test"

sudo=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
fi
lists_fetched=0
fetch_lists() {
    if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
        echo "install-deps: need root or sudo to run apt-get update" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -q
    lists_fetched=1
}

# The package with the fuzzing and sanitizer runtimes of the clang that `clang` stands for here
# (clang-14 on Debian 12, clang-19 on Debian 13): libclang-rt-N-dev. A machine that never fetched
# its package lists knows no clang yet, so they are fetched first (not for --list, which installs
# nothing). Sets clang_runtime_package.
clang_runtime() {
    local clang
    clang=$(apt-cache depends clang 2>/dev/null |
        awk '$1 == "Depends:" && $2 ~ /^clang-[0-9]+$/ { print $2; exit }')
    if [ -z "$clang" ] && ((!list_only)); then
        fetch_lists >&2
        clang=$(apt-cache depends clang 2>/dev/null |
            awk '$1 == "Depends:" && $2 ~ /^clang-[0-9]+$/ { print $2; exit }')
    fi
    if [ -z "$clang" ]; then
        echo "install-deps: apt names no clang-N behind the clang package, so no fuzzing runtime" \
            "can be chosen (apt-cache depends clang)" >&2
        exit 1
    fi
    clang_runtime_package=libclang-rt-${clang#clang-}-dev
}

list_only=0
if [[ ${1:-} == --list ]]; then
    list_only=1
    shift
fi
(($# > 0)) || set -- test

packages=()
want_npm=0
for set in "$@"; do
    if [[ " $sets " != *" $set "* ]]; then
        echo "install-deps: no package set '$set' (sets: $sets)" >&2
        exit 2
    fi
    declare -n chosen="set_$set"
    packages+=("${chosen[@]}")
    unset -n chosen
    [[ $set == test ]] && want_npm=1
done
# npm comes with Debian's npm package, or inside a node from elsewhere (NodeSource's nodejs
# carries its own and conflicts with Debian's npm): only when there is none.
if ((want_npm)) && ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
for i in "${!packages[@]}"; do
    if [[ ${packages[i]} == @clang-runtime ]]; then
        clang_runtime
        packages[i]=$clang_runtime_package
    fi
done

if ((list_only)); then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
        echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    ((lists_fetched)) || "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The web tests' npm packages, exactly as the committed lockfile pins them, as the user who runs
# this: only for the tests, again only when missing, or older than the lockfile (npm ci writes its
# own copy last).
web_tests="$(dirname "$0")/../tests/web"
if ((want_npm)) && { [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
    [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; }; then
    echo "Installing the web tests' npm packages (npm ci in tests/web)"
    (cd "$web_tests" && npm ci --no-audit --no-fund --ignore-scripts)
fi
