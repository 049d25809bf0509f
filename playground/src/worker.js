// The worker of the page's runs, made from the engine's own text (the
// script #dodar-engine) followed by this script (#playground-worker): it
// runs programs, checks them on cases files, proves them on every small
// world and reads traces, so that the page never waits for any of it, and a
// run that never ends is ended by ending the worker.
const ready = createDodarEngine();

/** The typed arrays of a trace read, its frames' and runs' too, to hand
 * over without copying. */
function buffersOf(trace) {
  const arrays = [...Object.values(trace), ...Object.values(trace.frames), ...trace.runs.map((run) => run.cells)];
  return arrays.filter((value) => ArrayBuffer.isView(value)).map((array) => array.buffer);
}

/** The trace of the program `text` read, its frames as columns. */
function readTrace(engine, traceText, text) {
  return engine.readTrace(traceText, text, { frameColumns: true });
}

/** `dodar --prove=cells` of the program, one size of world after another:
 * after each size proved, a progress message with what the proof of 1 to
 * that many cells printed. The smaller proofs cost little beside the last
 * (5315 classes up to 5 cells, 52608 up to 6), and their answer when one is
 * not proved is the whole proof's: it shows the first world in the order
 * of sizes, which the larger proof would show too. */
function proveBySize(engine, id, name, text, cells, model) {
  // The engine needs the model under a name of its own; the program's name
  // is the one its report shows.
  const options = model
    ? { model: { name: model.name === name ? `model of ${name}` : model.name, text: model.text } }
    : {};
  for (let size = 1; ; size++) {
    const result = engine.prove(name, text, size, options);
    if (size >= cells || result.status !== 0) return { ...result, cells: size };
    postMessage({ id, progress: { cells: size, stdout: result.stdout } });
  }
}

onmessage = async (event) => {
  const { id, kind, name, text, stdin, trace, maxCalls, casesName, casesText, traceText, cells, model, exercise } =
    event.data;
  try {
    const engine = await ready;
    if (kind === "parse") {
      // A file is read here, not on the page: a trace may be 30 MB.
      const bytes = typeof traceText === "string" ? traceText : new Uint8Array(await traceText.arrayBuffer());
      const parsed = readTrace(engine, bytes, text);
      postMessage({ id, result: { parsed } }, buffersOf(parsed));
      return;
    }
    if (kind === "test") {
      postMessage({
        id,
        result: engine.test(casesName, casesText, name, text, {
          maxCalls,
          model: model || undefined,
          exercise: exercise || undefined,
        }),
      });
      return;
    }
    if (kind === "prove") {
      postMessage({ id, result: proveBySize(engine, id, name, text, cells, model) });
      return;
    }
    const result = await engine.run(name, text, stdin, { trace, maxCalls });
    if (!trace) {
      postMessage({ id, result });
      return;
    }
    // The trace is read here; the page gets it read, and what the run
    // wrote besides it.
    let parsed = null,
      parseError = null;
    try {
      parsed = readTrace(engine, result.trace, text);
    } catch (error) {
      parseError = error.message;
    }
    postMessage(
      { id, result: { status: result.status, stdout: result.stdout, parsed, parseError, hint: result.hint } },
      parsed ? buffersOf(parsed) : [],
    );
  } catch (error) {
    postMessage({ id, error: String((error && error.message) || error) });
  }
};
