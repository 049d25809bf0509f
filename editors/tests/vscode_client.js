// The VS Code extension's language client, without VS Code: loads the
// extension (editors/vscode/main.js, with the bundle dist/extension.js that
// `npm run build` makes) with a stand-in for the `vscode` module, activates it, and checks that
// vscode-languageclient starts `DODAR --lsp` and completes the protocol's
// initialize handshake with it.
//
//   node editors/tests/vscode_client.js DODAR
'use strict';

const path = require('node:path');
const Module = require('node:module');
const childProcess = require('node:child_process');

const dodar = path.resolve(process.argv[2] || 'build/dodar');

const errors = [];

// Every property of the stand-in is another stand-in, callable and
// constructible, so that whatever the client touches exists; a few give
// the values the client needs.
function standIn(name) {
  const target = function () {};
  return new Proxy(target, {
    get(_, key) {
      if (key === 'then') return undefined;
      if (key === Symbol.toPrimitive) return () => name;
      if (key === 'version') return '1.82.0';
      if (key === 'showErrorMessage') {
        return (message) => {
          errors.push(message);
          return Promise.resolve(undefined);
        };
      }
      if (key === 'get') return (setting, fallback) => (setting === 'dodarPath' ? dodar : fallback);
      if (key === 'textDocuments' || key === 'workspaceFolders' || key === 'visibleTextEditors') return [];
      if (!(key in target)) target[key] = standIn(`${name}.${String(key)}`);
      return target[key];
    },
    apply() {
      return standIn(`${name}()`);
    },
    construct() {
      return standIn(`new ${name}`);
    },
  });
}

const originalLoad = Module._load;
Module._load = function (request, ...rest) {
  if (request === 'vscode') return standIn('vscode');
  return originalLoad.call(this, request, ...rest);
};

const spawned = [];
const originalSpawn = childProcess.spawn;
childProcess.spawn = function (command, args, options) {
  const child = originalSpawn.call(this, command, args, options);
  spawned.push({ command, args, child });
  return child;
};

const extension = require(path.join(__dirname, '..', 'vscode', 'main.js'));

const timer = setTimeout(() => {
  console.log('FAIL  the client did not start the server within 20 s');
  process.exit(1);
}, 20000);

(async () => {
  await extension.activate({ subscriptions: [] });
  if (errors.length > 0) {
    console.log(`FAIL  ${errors.join('; ')}`);
    process.exit(1);
  }
  if (spawned.length !== 1) {
    console.log(`FAIL  the client started ${spawned.length} processes`);
    process.exit(1);
  }
  const { command, args, child } = spawned[0];
  if (command !== dodar || JSON.stringify(args) !== JSON.stringify(['--lsp'])) {
    console.log(`FAIL  the client started ${command} ${args.join(' ')}`);
    process.exit(1);
  }
  // The handshake is done once activate has returned; stopping the client
  // shuts the server down and tells it to exit, which it does with status 0.
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  await extension.deactivate();
  const code = await exited;
  clearTimeout(timer);
  if (code !== 0) {
    console.log(`FAIL  the server ended with status ${code} after the client stopped`);
    process.exit(1);
  }
  console.log('ok    the extension starts dodar --lsp through vscode-languageclient, and stops it');
})().catch((error) => {
  console.log(`FAIL  ${error.stack || error}`);
  process.exit(1);
});
