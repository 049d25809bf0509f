// The extension's entry: the language client bundled in dist/extension.js
// (`npm ci && npm run build` in this folder makes it). Without the bundle,
// as in a copy of the source folder, the extension gives highlighting,
// comments, brackets and the problem matcher only.
'use strict';

let client;
try {
  client = require('./dist/extension.js');
} catch (error) {
  if (error.code !== 'MODULE_NOT_FOUND') throw error;
  client = { activate() {}, deactivate() {} };
}

module.exports = client;
