// ESLint for every script of the page and of the web tests: `ctest -L lint`. Run from the top of
// the source tree, so the file patterns below are relative to it.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    // The page's scripts are classic scripts linked into Emscripten's runtime (--pre-js and
    // --post-js), so they share its scope: what they take from it is named here, where it shows.
    files: ['src/web/page/**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Module: 'writable',
        // Emscripten's runtime, reached from inside.
        Browser: 'readonly',
        GLUT: 'readonly',
        getWasmTableEntry: 'readonly',
        // The page's HTML makes these in its inline script.
        spintunnel: 'readonly',
        canvas: 'readonly',
        setStatus: 'readonly',
      },
    },
  },
  {
    // game_input.js declares the road into the game for the touch controls and the gamepad.
    files: ['src/web/page/touch.js', 'src/web/page/gamepad.js'],
    languageOptions: {
      globals: {
        GAME_MOUSE_LEFT: 'readonly',
        GAME_MOUSE_RIGHT: 'readonly',
        GAME_MOUSE_DOWN: 'readonly',
        GAME_MOUSE_UP: 'readonly',
        sendGameKey: 'readonly',
        sendGameMouse: 'readonly',
        sendGameMotion: 'readonly',
      },
    },
  },
  {
    // The service worker's template: JavaScript before the build fills it in, too.
    files: ['src/web/page/sw.js.in'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.node },
  },
];
