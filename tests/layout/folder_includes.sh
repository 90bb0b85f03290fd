#!/usr/bin/env bash
# The game's folders stand on one another without loops: the shell on everything, the scene (with
# the game-wide state) under everything, and no folder below the shell reaching up into it. A header
# included the wrong way would tie a lower folder to the shell's windows and callbacks.
# The sound watches the game from beside the shells: no game folder includes it, it includes no
# shell, and it draws nothing.
#
# usage: folder_includes.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: $0 SOURCE_DIR}/src
[[ -d $src/shell && -d $src/scene ]] || { echo "FAIL: no game sources in $src" >&2; exit 1; }

# "FOLDER INCLUDED_FOLDER" for every project include that crosses folders.
edges=$(cd "$src" && grep -rHoE '^#include "[a-z]+/' -- * |
    sed -E 's#^([a-z]+)/[^:]*:\#include "([a-z]+)/$#\1 \2#' | awk '$1 != $2' | sort -u)
[[ -n $edges ]] || { echo "FAIL: found no includes across folders, which cannot be right" >&2; exit 1; }
echo "folders and the folders they include:"
awk '{ a[$1] = a[$1] " " $2 } END { for (f in a) print "  " f ":" a[f] }' <<<"$edges" | sort

status=0
below_shell=$(awk '$2 == "shell" && $1 != "web"' <<<"$edges")
if [[ -n $below_shell ]]; then
    echo "FAIL: folders below the shell include its headers:" >&2
    (cd "$src" && for folder in $(awk '{ print $1 }' <<<"$below_shell"); do
        grep -rn '^#include "shell/' -- "$folder"
    done) >&2
    status=1
fi
game_folders='^(scene|tunnel|enemies|shots|render)$'
hearing_sound=$(awk -v game="$game_folders" '$2 == "sound" && $1 ~ game' <<<"$edges")
if [[ -n $hearing_sound ]]; then
    echo "FAIL: game folders include the sound, which must only watch them:" >&2
    (cd "$src" && grep -rn '^#include "sound/' -- $(awk '{ print $1 }' <<<"$hearing_sound")) >&2
    status=1
fi
sound_reaching=$(awk '$1 == "sound" && ($2 == "shell" || $2 == "web")' <<<"$edges")
if [[ -n $sound_reaching ]]; then
    echo "FAIL: the sound includes a front door's headers:" >&2
    (cd "$src" && grep -rnE '^#include "(shell|web)/' -- sound) >&2
    status=1
fi
if [[ -d $src/sound ]] &&
    (cd "$src" && grep -rnE '#include <GL/|\bgl[A-Z][A-Za-z0-9]*\(|\bglut[A-Z]' -- sound) >&2; then
    echo "FAIL: the sound touches GL or GLUT (above), which only the game's drawing may" >&2
    status=1
fi
if ! tsort <<<"$edges" >/dev/null 2>"${TMPDIR:-/tmp}/folder_includes.$$"; then
    echo "FAIL: folders include each other in a loop:" >&2
    cat "${TMPDIR:-/tmp}/folder_includes.$$" >&2
    status=1
fi
rm -f "${TMPDIR:-/tmp}/folder_includes.$$"
((status == 0)) && echo "ok: no folder reaches up, and the folders have no loop"
exit $status
