// The worker of the page's runs, made from the engine's own text (the
// script #dodar-engine) followed by this script (#playground-worker): it
// runs programs, checks them on cases files and reads traces, so that the
// page never waits for any of it, and a run that never ends is ended by
// ending the worker.
import { parseTrace } from "./trace.js";

const ready = createDodarEngine();

/** The typed arrays of a parsed trace, to hand over without copying. */
function buffersOf(trace) {
  return Object.values(trace).filter((value) => ArrayBuffer.isView(value)).map((array) => array.buffer);
}

onmessage = async (event) => {
  const { id, kind, name, text, stdin, trace, maxCalls, casesName, casesText, traceText } = event.data;
  try {
    if (kind === "parse") {
      const parsed = parseTrace(traceText, text);
      postMessage({ id, result: { parsed } }, buffersOf(parsed));
      return;
    }
    const engine = await ready;
    if (kind === "test") {
      postMessage({ id, result: engine.test(casesName, casesText, name, text, { maxCalls }) });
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
