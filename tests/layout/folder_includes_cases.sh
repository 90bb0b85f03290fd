#!/usr/bin/env bash
# The layout check against a small tree of its own: it passes the tree as the layers allow it, and
# fails each way a folder can reach where it must not.
#
# usage: folder_includes_cases.sh SOURCE_DIR
set -euo pipefail
check=${1:?usage: $0 SOURCE_DIR}/tests/layout/folder_includes.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# A tree with one file in each layer, each including what it may.
make_tree() {
    rm -rf "$tree/src"
    mkdir -p "$tree"/src/{scene,tunnel,sound,shell,desktop,web/gl}
    echo '#include "scene/SceneList.h"' >"$tree/src/scene/SceneList.cpp"
    echo '#include "scene/SceneList.h"' >"$tree/src/tunnel/Tunnel.cpp"
    printf '#include "tunnel/Tunnel.h"\n#include <GL/gl.h>\n' >"$tree/src/shell/Game.cpp"
    printf '#include "shell/GameWatcher.h"\n#include "tunnel/Tunnel.h"\n' >"$tree/src/sound/Watcher.cpp"
    printf '#include "shell/Game.h"\n#include "sound/Watcher.h"\n#include <GL/freeglut.h>\n' \
        >"$tree/src/desktop/Callbacks.cpp"
    printf '#include "shell/Game.h"\n#include "sound/Watcher.h"\n#include "web/gl/Gl.h"\n' \
        >"$tree/src/web/WebShell.cpp"
    echo '#include "web/gl/Batcher.h"' >"$tree/src/web/gl/Gl.cpp"
}

# name | file under src | a line that breaks the layers
cases=(
    "the game includes a platform|scene/Reach.cpp|#include \"shell/Game.h\""
    "the game includes the sound|tunnel/Reach.cpp|#include \"sound/Watcher.h\""
    "the GL subset includes the game|web/gl/Reach.cpp|#include \"scene/SceneList.h\""
    "the GL subset includes the web shell|web/gl/Reach.cpp|#include \"web/WebShell.h\""
    "the desktop includes the browser's|desktop/Reach.cpp|#include \"web/StepScheduler.h\""
    "the browser includes the desktop's|web/Reach.cpp|#include \"desktop/GameOptions.h\""
    "the shell includes a door|shell/Reach.cpp|#include \"desktop/GlutCallbacks.h\""
    "the shell includes the sound|shell/Reach.cpp|#include \"sound/GameSound.h\""
    "the sound includes a door|sound/Reach.cpp|#include \"desktop/GlutCallbacks.h\""
    "the shell includes GLUT's window and input|shell/Keys.cpp|#include <GL/freeglut.h>"
    "the shell includes OpenAL|shell/Sound.cpp|#include <AL/al.h>"
    "a folder with no place in the layers|extra/Reach.cpp|#include \"scene/SceneList.h\""
    "the sound draws|sound/Draw.cpp|void draw() { glBegin(GL_TRIANGLES); }"
    "the game reaches the browser|render/Page.cpp|#include <emscripten/html5.h>"
    "the desktop reaches the browser|desktop/Page.cpp|#include <emscripten.h>"
    "the shell reaches the browser|shell/Page.cpp|#include <emscripten.h>"
    "the GL subset reaches the browser|web/gl/Page.cpp|#include <emscripten.h>"
)

failures=0
make_tree
if ! bash "$check" "$tree" >/dev/null 2>&1; then
    echo "FAIL: the check refuses a tree that keeps to the layers:" >&2
    bash "$check" "$tree" >&2 || true
    failures=$((failures + 1))
fi
for entry in "${cases[@]}"; do
    IFS='|' read -r name file line <<<"$entry"
    make_tree
    mkdir -p "$tree/src/$(dirname "$file")"
    echo "$line" >"$tree/src/$file"
    # Refused, and for this file: a check that failed for another reason would not name it.
    if output=$(bash "$check" "$tree" 2>&1); then
        echo "FAIL: the check passes a tree where $name ($file: $line)" >&2
        failures=$((failures + 1))
    elif [[ $output != *"$file"* ]]; then
        echo "FAIL: where $name, the check failed without naming $file:" >&2
        echo "$output" >&2
        failures=$((failures + 1))
    else
        echo "ok: refused: $name"
    fi
done
((failures == 0)) || exit 1
echo "ok: the check keeps every layer"
