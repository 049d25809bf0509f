// The protocol's edges of `dodar --lsp`, through vscode-jsonrpc (the
// JSON-RPC library of VS Code's language client) and through raw bytes:
// malformed input, unknown methods, cancellation, a document of 100 MB,
// a client that closes its end, shutdown and exit; and the hints of the
// table of beginner mistakes beside their diagnostics.
//
//   node tests/lsp/protocol_test.js --dodar build/dodar [--huge-mb 100]
//
// Prints one line per check and ends with status 1 when one fails.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const rpc = require('vscode-jsonrpc/node');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const dodar = option('--dodar', 'build/dodar');
const hugeMb = Number(option('--huge-mb', '100'));
const uri = 'file:///work/robot.kog';

let failures = 0;
async function check(name, body) {
  const started = Date.now();
  try {
    await withTimeout(body(), 120000, name);
    console.log(`ok    ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    failures++;
    console.log(`FAIL  ${name}: ${error.stack || error}`);
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
    }),
  ]);
}

function start() {
  const child = spawn(dodar, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.stdin.on('error', () => {});
  return child;
}

function connect(child) {
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  connection.onError(() => {});
  connection.listen();
  return connection;
}

async function initialized(connection) {
  const result = await connection.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
  connection.sendNotification('initialized', {});
  return result;
}

function nextDiagnostics(connection) {
  return new Promise((resolve) => {
    const listener = connection.onNotification('textDocument/publishDiagnostics', (params) => {
      listener.dispose();
      resolve(params);
    });
  });
}

function open(connection, text, version = 1) {
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'zevarev', version, text },
  });
}

async function expectError(promise, code) {
  try {
    await promise;
  } catch (error) {
    assert.ok(error instanceof rpc.ResponseError, `not a response error: ${error}`);
    assert.equal(error.code, code, error.message);
    return error;
  }
  assert.fail(`expected the error ${code}`);
}

// Raw bytes in, the framed messages out, after the server ended.
async function raw(bytes) {
  const child = start();
  const chunks = [];
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  child.stdin.end(bytes);
  const end = await child.exited;
  const out = Buffer.concat(chunks);
  const messages = [];
  let at = 0;
  while (at < out.length) {
    const headerEnd = out.indexOf('\r\n\r\n', at);
    const length = Number(/Content-Length: (\d+)/.exec(out.subarray(at, headerEnd).toString())[1]);
    messages.push(JSON.parse(out.subarray(headerEnd + 4, headerEnd + 4 + length).toString()));
    at = headerEnd + 4 + length;
  }
  return { end, messages };
}

const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
const message = (object) => frame(JSON.stringify({ jsonrpc: '2.0', ...object }));

// The sections of a golden case file (tests/golden/case_file.py): each
// "== NAME" header, then its lines, a line escaped by one more "\\".
function caseSections(path) {
  const sections = {};
  const whole = {};
  let name = null;
  for (const line of fs.readFileSync(path, 'latin1').split('\n')) {
    const header = /^== (.+?)( \(no final line feed\))?$/.exec(line);
    if (header) {
      name = header[1];
      sections[name] = [];
      whole[name] = !header[2];
    } else if (name !== null) {
      sections[name].push(line.startsWith('\\') ? line.slice(1) : line);
    }
  }
  for (const key of Object.keys(sections)) {
    const lines = sections[key];
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    sections[key] = Buffer.from(lines.join('\n') + (whole[key] && lines.length ? '\n' : ''), 'latin1').toString('utf8');
  }
  return sections;
}

async function main() {
  await check('initialize names the capabilities, in UTF-16', async () => {
    const child = start();
    const connection = connect(child);
    const result = await initialized(connection);
    assert.equal(result.capabilities.positionEncoding, 'utf-16');
    for (const provider of [
      'definitionProvider',
      'referencesProvider',
      'documentSymbolProvider',
      'hoverProvider',
      'renameProvider',
      'completionProvider',
      'codeActionProvider',
    ]) {
      assert.ok(result.capabilities[provider], provider);
    }
    await connection.sendRequest('shutdown');
    connection.sendNotification('exit');
    assert.deepEqual(await child.exited, { code: 0, signal: null });
  });

  await check('every hint of the table beside its diagnostic, and the quick fixes', async () => {
    const child = start();
    const connection = connect(child);
    await initialized(connection);
    const folder = require('node:path').join(__dirname, '..', 'cases', 'hints');
    let version = 1;
    for (const file of fs
      .readdirSync(folder)
      .filter((name) => name.endsWith('.case'))
      .sort()) {
      const sections = caseSections(require('node:path').join(folder, file));
      if (!/^--check$/m.test(sections.args)) continue;
      const expected = [...sections.stderr.matchAll(/^  hint: (.*)$/gm)].map((m) => 'hint: ' + m[1]);
      const document = `file:///work/${file.replace('.case', '.kog')}`;
      const published = nextDiagnostics(connection);
      connection.sendNotification('textDocument/didOpen', {
        textDocument: { uri: document, languageId: 'zevarev', version: version++, text: sections.source },
      });
      const { diagnostics } = await published;
      const hints = diagnostics.flatMap((d) => (d.relatedInformation || []).map((r) => r.message));
      assert.deepEqual(hints, expected, file);
      // The messages stay the compiler's own.
      assert.ok(
        diagnostics.every((d) => !d.message.includes('hint:')),
        file,
      );
      if (file === 'misspelt_builtin.case') {
        const actions = await connection.sendRequest('textDocument/codeAction', {
          textDocument: { uri: document },
          range: diagnostics[0].range,
          context: { diagnostics },
        });
        assert.equal(actions.length, 1);
        assert.deepEqual(actions[0].edit.changes[document], [
          { range: { start: { line: 1, character: 9 }, end: { line: 1, character: 19 } }, newText: 'move_right' },
        ]);
      }
    }
    await connection.sendRequest('shutdown');
    connection.sendNotification('exit');
    assert.equal((await child.exited).code, 0);
  });

  await check('unknown methods, requests before initialize and after shutdown', async () => {
    const child = start();
    const connection = connect(child);
    await expectError(connection.sendRequest('textDocument/hover', {}), -32002);
    await initialized(connection);
    const error = await expectError(connection.sendRequest('no/such/method', {}), rpc.ErrorCodes.MethodNotFound);
    assert.match(error.message, /no\/such\/method/);
    connection.sendNotification('no/such/notification', { x: 1 });
    await expectError(connection.sendRequest('textDocument/hover', { textDocument: 7 }), rpc.ErrorCodes.InvalidParams);
    // The server still answers.
    assert.equal(
      await connection.sendRequest('textDocument/hover', {
        textDocument: { uri: 'file:///never/opened.kog' },
        position: { line: 0, character: 0 },
      }),
      null,
    );
    await connection.sendRequest('shutdown');
    await expectError(connection.sendRequest('textDocument/hover', {}), rpc.ErrorCodes.InvalidRequest);
    connection.sendNotification('exit');
    assert.equal((await child.exited).code, 0);
  });

  await check('malformed input gets error replies and the server goes on', async () => {
    const { end, messages } = await raw(
      Buffer.concat([
        Buffer.from('this is no header\r\n\r\n'),
        Buffer.from(frame('{"jsonrpc": "2.0", "id": 1, "method":')),
        Buffer.from(frame('[]')),
        Buffer.from(frame('"text"')),
        Buffer.from(frame('{"jsonrpc":"2.0","id":[1],"method":"initialize"}')),
        Buffer.from('Content-Length: 5\r\n\r\n\xff\xfe\x00\x01\x02', 'latin1'),
        Buffer.from(frame('['.repeat(1000000))),
        Buffer.from(message({ id: 2, method: 'initialize', params: { capabilities: {} } })),
        Buffer.from(message({ id: 3, method: 'shutdown' })),
        Buffer.from(message({ method: 'exit' })),
      ]),
    );
    const codes = messages.map((m) => (m.error ? m.error.code : 'result'));
    assert.deepEqual(codes, [-32700, -32700, -32600, -32600, -32600, -32700, -32700, 'result', 'result']);
    assert.ok(messages.slice(0, 7).every((m) => m.id === null));
    assert.deepEqual(end, { code: 0, signal: null });
  });

  await check('a cancellation that arrives before the reply cancels the request', async () => {
    const hover = { textDocument: { uri }, position: { line: 0, character: 7 } };
    const { messages } = await raw(
      message({ id: 1, method: 'initialize', params: { capabilities: {} } }) +
        message({
          method: 'textDocument/didOpen',
          params: { textDocument: { uri, languageId: 'zevarev', version: 1, text: 'state main { return true; }' } },
        }) +
        message({ id: 2, method: 'textDocument/hover', params: hover }) +
        message({ method: '$/cancelRequest', params: { id: 2 } }) +
        message({ id: 3, method: 'textDocument/hover', params: hover }),
    );
    const reply = (id) => messages.find((m) => m.id === id);
    assert.equal(reply(2).error.code, -32800);
    assert.match(reply(3).result.contents.value, /state main/);
  });

  await check('cancellation through vscode-jsonrpc: a reply or the cancelled error, then more', async () => {
    const child = start();
    const connection = connect(child);
    await initialized(connection);
    const diagnostics = nextDiagnostics(connection);
    open(connection, 'state main { call walk; return true; }\nstate walk { return true; }\n');
    await diagnostics;
    const source = new rpc.CancellationTokenSource();
    const pending = connection.sendRequest(
      'textDocument/references',
      {
        textDocument: { uri },
        position: { line: 0, character: 20 },
        context: { includeDeclaration: true },
      },
      source.token,
    );
    source.cancel();
    try {
      const result = await pending;
      assert.equal(result.length, 2);
    } catch (error) {
      assert.equal(error.code, -32800);
    }
    const definition = await connection.sendRequest('textDocument/definition', {
      textDocument: { uri },
      position: { line: 0, character: 20 },
    });
    assert.deepEqual(definition[0].range, { start: { line: 1, character: 6 }, end: { line: 1, character: 10 } });
    connection.sendNotification('exit');
    // exit without shutdown: status 1, as the protocol says.
    assert.equal((await child.exited).code, 1);
  });

  await check(`a document of ${hugeMb} MB: diagnostics, changes and requests`, async () => {
    const child = start();
    const connection = connect(child);
    await initialized(connection);
    const lines = [];
    let size = 0;
    for (let i = 0; size < hugeMb * 1000000; i++) {
      const line = `state s${i} {\n    call move_right;\n    call if_empty_right;\n    then { return true; }\n}\n`;
      lines.push(line);
      size += line.length;
    }
    lines.push('state main {\n\tcall nowhere; return true;\n}\n');
    const text = lines.join('');
    let diagnostics = nextDiagnostics(connection);
    open(connection, text);
    let published = await diagnostics;
    assert.equal(published.diagnostics.length, 1);
    const last = text.split('\n').length - 3;
    assert.deepEqual(published.diagnostics[0].range, {
      start: { line: last, character: 1 },
      end: { line: last, character: 5 },
    });
    // An edit at the end: the call is now of a builtin.
    diagnostics = nextDiagnostics(connection);
    connection.sendNotification('textDocument/didChange', {
      textDocument: { uri, version: 2 },
      contentChanges: [
        { range: { start: { line: last, character: 6 }, end: { line: last, character: 13 } }, text: 'move_left' },
      ],
    });
    published = await diagnostics;
    assert.deepEqual(published.diagnostics, []);
    const hover = await connection.sendRequest('textDocument/hover', {
      textDocument: { uri },
      position: { line: last, character: 8 },
    });
    assert.match(hover.contents.value, /move_left/);
    const status = fs.readFileSync(`/proc/${child.pid}/status`, 'utf8');
    console.log(`      peak memory ${/VmHWM:\s+(\d+)/.exec(status)[1]} kB for ${(text.length / 1e6).toFixed(1)} MB`);
    child.stdin.end();
    // The end of the input without a shutdown: status 1.
    assert.equal((await child.exited).code, 1);
  });

  await check('a client that closes the pipe ends the server', async () => {
    const child = start();
    child.stdin.write(message({ id: 1, method: 'initialize', params: { capabilities: {} } }));
    await new Promise((resolve) => child.stdout.once('data', resolve));
    // The client stops reading: every reply from now on meets a closed pipe.
    child.stdout.destroy();
    for (let id = 0; id < 200; id++) {
      child.stdin.write(message({ id: 100 + id, method: 'no/such/method' }));
    }
    const end = await child.exited;
    assert.deepEqual(end, { code: 1, signal: null });
  });

  await check('the end of the input ends the server, even inside a message', async () => {
    const { end } = await raw('Content-Length: 1000\r\n\r\n{"jsonrpc"');
    assert.deepEqual(end, { code: 1, signal: null });
  });

  if (failures > 0) {
    console.log(`protocol: ${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('protocol: every check passed');
}

main();
