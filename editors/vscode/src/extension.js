// The ZEVAREV extension's language client: starts `dodar --lsp` for the
// ZEVAREV files of the window, through vscode-languageclient, which shows
// its diagnostics and serves go to definition, references, outline,
// rename, hover and completion. The highlighting, comments and brackets
// are the extension's declarative parts (package.json).
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

// Resolves once the server runs (VS Code waits for it before it counts the
// extension active).
async function activate(context) {
  const command = vscode.workspace.getConfiguration('zevarev').get('dodarPath') || 'dodar';
  const server = { command, args: ['--lsp'] };
  client = new LanguageClient(
    'zevarev',
    'ZEVAREV (dodar --lsp)',
    { run: server, debug: server },
    { documentSelector: [{ language: 'zevarev' }] },
  );
  context.subscriptions.push({ dispose: () => client && client.stop() });
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `Cannot start "${command} --lsp": ${(error && error.message) || error}. Set zevarev.dodarPath to dodar's path.`,
    );
  }
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
