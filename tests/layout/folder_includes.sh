#!/usr/bin/env bash
# Every source folder stands only on the folders below it, with no loops. The game (scene, tunnel,
# enemies, shots, render) and the shell every door shares (the frame routine, the controls, the
# input model and the one step) know no platform; the sound watches the game from beside the doors
# and draws nothing; the browser's GL subset knows nothing of the game; each door (desktop, web)
# knows nothing of the other. A header included the wrong way would tie a lower folder to a
# platform's windows and callbacks, or one door to another's.
#
# usage: folder_includes.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: $0 SOURCE_DIR}/src
[[ -d $src/shell && -d $src/scene ]] || { echo "FAIL: no game sources in $src" >&2; exit 1; }

# What each folder may include besides itself. A folder missing here fails the test, so a new
# folder is placed in the layers before it can include anything.
game='scene tunnel enemies shots render'
declare -A may_include=(
    [scene]=''
    [tunnel]="$game"
    [enemies]="$game"
    [shots]="$game"
    [render]="$game"
    [shell]="$game"
    [sound]="$game shell"
    [desktop]="$game shell sound"
    [web]="$game shell sound web/gl"
    [web/gl]=''
)

# A file's folder, and an include's: the top folder under src, or web/gl for the GL subset.
folder_of() {
    case $1 in
    web/gl/*) echo web/gl ;;
    *) echo "${1%%/*}" ;;
    esac
}

# "FOLDER INCLUDED_FOLDER FILE:LINE" for every project include, from every folder.
edges=()
while IFS=: read -r file line include; do
    included=${include#\#include \"}
    edges+=("$(folder_of "$file") $(folder_of "$included") $file:$line")
done < <(cd "$src" && grep -rnoE '^#include "[a-z]+/[A-Za-z0-9_/]*' -- *)
((${#edges[@]} > 0)) || { echo "FAIL: found no includes at all, which cannot be right" >&2; exit 1; }

status=0
crossing=()
for edge in "${edges[@]}"; do
    read -r from to where <<<"$edge"
    [[ $from == "$to" ]] && continue
    crossing+=("$from $to")
    if [[ ! -v may_include[$from] ]]; then
        echo "FAIL: $where: the folder $from has no place in the layers (tests/layout)" >&2
        status=1
    elif [[ " ${may_include[$from]} " != *" $to "* ]]; then
        echo "FAIL: $where: $from includes $to, which it must not" >&2
        status=1
    fi
done
echo "folders and the folders they include:"
printf '%s\n' "${crossing[@]}" | sort -u |
    awk '{ a[$1] = a[$1] " " $2 } END { for (f in a) print "  " f ":" a[f] }' | sort

if [[ -d $src/sound ]] &&
    (cd "$src" && grep -rnE '#include <GL/|\bgl[A-Z][A-Za-z0-9]*\(|\bglut[A-Z]' -- sound) >&2; then
    echo "FAIL: the sound touches GL or GLUT (above), which only the game's drawing may" >&2
    status=1
fi
# The shared shell is every door's: it includes no window system, no input of GLUT's, no sound
# output and no door. GL's and GLU's own headers are the game's drawing, and allowed.
if (cd "$src" && grep -rnE '#include <(GL/(freeglut|glut|glx)|AL/|emscripten)' -- shell) >&2; then
    echo "FAIL: the shell includes a platform header (above); only a door may" >&2
    status=1
fi
# The browser's runtime is the web shell's alone: everything else, the GL subset included, is
# plain C++ that the native tests build.
if (cd "$src" && grep -rnE '#include <emscripten' -- * | grep -vE '^web/[^/]+:') >&2; then
    echo "FAIL: the files above include Emscripten's headers, which only the web shell may" >&2
    status=1
fi
if ! printf '%s\n' "${crossing[@]}" | sort -u | tsort >/dev/null 2>"${TMPDIR:-/tmp}/folder_includes.$$"; then
    echo "FAIL: folders include each other in a loop:" >&2
    cat "${TMPDIR:-/tmp}/folder_includes.$$" >&2
    status=1
fi
rm -f "${TMPDIR:-/tmp}/folder_includes.$$"
((status == 0)) && echo "ok: every folder includes only the folders below it, with no loop"
exit $status
