#!/usr/bin/env bash
# Checks every script of the page and of the web tests with ESLint, or their format with Prettier,
# both pinned by the committed lockfile (scripts/install-deps.sh runs npm ci for the tests).
#
# usage: lint.sh SOURCE_DIR eslint|prettier
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR eslint|prettier}
tool=${2:?usage: $0 SOURCE_DIR eslint|prettier}
web_tests=$source_dir/tests/web
bin=$web_tests/node_modules/.bin
if [[ ! -x $bin/$tool ]]; then
    echo "FAIL: no $tool in $bin: run \`npm ci\` in tests/web (scripts/install-deps.sh test does)" >&2
    exit 1
fi
cd "$source_dir"
shopt -s nullglob
scripts=(src/web/page/*.js src/web/page/*.js.in tests/web/*.mjs)
((${#scripts[@]} > 0)) || { echo "FAIL: no scripts found to check in $source_dir" >&2; exit 1; }
case $tool in
eslint) "$bin/eslint" --config tests/web/eslint.config.mjs --max-warnings 0 "${scripts[@]}" ;;
prettier) "$bin/prettier" --config tests/web/prettier.config.mjs --check "${scripts[@]}" ;;
*) echo "usage: $0 SOURCE_DIR eslint|prettier" >&2; exit 2 ;;
esac
echo "ok: $tool passes ${#scripts[@]} scripts"
