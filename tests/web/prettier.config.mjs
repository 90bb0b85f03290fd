// One format for every script of the page and of the web tests, checked by `ctest -L lint`; the
// width is the C++ code's.
export default {
  printWidth: 100,
  singleQuote: true,
  overrides: [{ files: '*.js.in', options: { parser: 'babel' } }],
};
