// ESLint for every script of the page and of the web tests: `ctest -L lint`. Run from the top of
// the source tree, so the file patterns below are relative to it.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    // The page's scripts are ES modules: they share nothing but what they import, and the one
    // global they make is window.spintunnel, for people and for the tests.
    files: ['src/web/page/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.browser },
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
