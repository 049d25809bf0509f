// The worker of the page's runs, made from the engine's own text (the
// script #dodar-engine) followed by this script (#playground-worker): it
// runs programs, checks them on cases files, proves them on every small
// world and reads traces, so that the page never waits for any of it, and a
// run that never ends is ended by ending the worker.
import { parseTrace } from "./trace.js";

const ready = createDodarEngine();

/** The typed arrays of a parsed trace, to hand over without copying. */
function buffersOf(trace) {
  return Object.values(trace).filter((value) => ArrayBuffer.isView(value)).map((array) => array.buffer);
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
  const options = model ? { model: { name: model.name === name ? `model of ${name}` : model.name, text: model.text } } : {};
  for (let size = 1; ; size++) {
    const result = engine.prove(name, text, size, options);
    if (size >= cells || result.status !== 0) return { ...result, cells: size };
    postMessage({ id, progress: { cells: size, stdout: result.stdout } });
  }
}

onmessage = async (event) => {
  const { id, kind, name, text, stdin, trace, maxCalls, casesName, casesText, traceText, cells, model, exercise } = event.data;
  try {
    if (kind === "parse") {
      const parsed = parseTrace(traceText, text);
      postMessage({ id, result: { parsed } }, buffersOf(parsed));
      return;
    }
    const engine = await ready;
    if (kind === "test") {
      postMessage({ id, result: engine.test(casesName, casesText, name, text,
                                            { maxCalls, model: model || undefined, exercise: exercise || undefined }) });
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
    let parsed = null, parseError = null;
    try {
      parsed = parseTrace(result.trace, text);
    } catch (error) {
      parseError = error.message;
    }
    postMessage({ id, result: { status: result.status, stdout: result.stdout, parsed, parseError, hint: result.hint } },
      parsed ? buffersOf(parsed) : []);
  } catch (error) {
    postMessage({ id, error: String((error && error.message) || error) });
  }
};
