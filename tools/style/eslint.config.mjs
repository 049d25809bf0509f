// The linter's rules for the house's JavaScript: eslint's recommended set,
// with the globals each kind of file runs among. The patterns start from
// the top of the tree, where tools/style/check runs eslint.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["**/node_modules/**", "build*/**", "editors/vscode/dist/**"] },
  js.configs.recommended,
  {
    rules: {
      // A caught error that is not looked at is still named, to say what was caught.
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      // The tests' patterns hold the reports' indentation as it is printed.
      "no-regex-spaces": "off",
    },
  },
  {
    // Node's scripts: the tests, the benchmarks and the editors' files.
    files: ["**/*.js"],
    ignores: ["playground/src/**"],
    languageOptions: { sourceType: "commonjs", globals: { ...globals.node } },
  },
  {
    files: ["**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
  {
    // The engine's wrapper, for node and for a page's <script>; the build
    // puts emscripten's code, which defines createDodarCore, inside it.
    files: ["engine/engine.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, ...globals.node, createDodarCore: "readonly" },
    },
  },
  {
    // The page's modules, which esbuild bundles from main.js; the engine's
    // script comes before them in the page.
    files: ["playground/src/**/*.js"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser, createDodarEngine: "readonly" },
    },
  },
  {
    // The runs' worker: a plain script, after the engine's in one text.
    files: ["playground/src/worker.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.worker, createDodarEngine: "readonly" },
    },
  },
  {
    // The tests that drive a page in a browser: the functions they hand the
    // page run among its globals, the page's hooks for the tests and axe-core.
    files: ["tests/playground/**/*.js", "tests/browser/**/*.js", "tests/class_report/**/*.js", "bench/playground.js"],
    languageOptions: {
      globals: { ...globals.browser, ...globals.node, playground: "readonly", axe: "readonly" },
    },
  },
];
