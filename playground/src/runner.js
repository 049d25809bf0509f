// Runs in a worker made from the engine's own text, which stands in the page
// as the script #dodar-engine, and the worker's script (worker.js, in the
// page as #playground-worker): a run that never ends is ended by ending its
// worker, and a new worker takes its place.

export class Runner {
  constructor(engineText, workerText) {
    this.url = URL.createObjectURL(new Blob([engineText, "\n", workerText], { type: "text/javascript" }));
    this.worker = null;
    this.pending = null;
    this.nextId = 1;
    this.spare();
  }

  /** A worker ready for the next run, started before it is needed. */
  spare() {
    if (this.worker) return;
    this.worker = new Worker(this.url);
    this.worker.onmessage = (event) => {
      const job = this.pending;
      if (!job || job.id !== event.data.id) return;
      if (event.data.progress) {
        if (job.progress) job.progress(event.data.progress);
        return;
      }
      this.pending = null;
      if (event.data.error) job.reject(new Error(event.data.error));
      else job.resolve(event.data.result);
    };
    this.worker.onerror = (event) => {
      const job = this.pending;
      this.pending = null;
      this.worker.terminate();
      this.worker = null;
      this.spare();
      if (job) job.reject(new Error(event.message || "the run's worker failed"));
    };
  }

  get running() {
    return this.pending !== null;
  }

  /** `dodar --run` of the program on `stdin`: {status, stdout, stderr,
   * hint}; with the trace, {status, stdout, parsed, parseError, hint} with
   * the trace read (engine.readTrace); {stopped: true} when stop() ends it first.
   * `hint` is the hint to a run-time error, or null. */
  run(name, text, stdin, options) {
    return this.post({ kind: "run", name, text, stdin, trace: Boolean(options.trace), maxCalls: options.maxCalls });
  }

  /** The engine's test of the program on a cases file (with the model,
   * {name, text}, that a proof line of the cases file asks for, when the
   * exercise carries one): {status, stdout, stderr, report}, or
   * {stopped: true}. With `exercise`, `casesText` is an exercise pack, and
   * the cases are that exercise's. */
  test(casesName, casesText, name, text, model = null, exercise = null) {
    return this.post({ kind: "test", casesName, casesText, name, text, model, exercise });
  }

  /** `dodar --prove=cells [--model]` of the program, against `model`
   * ({name, text}) when given: {status, stdout, stderr, cells}, or
   * {stopped: true}. `progress` gets {cells, stdout} as each smaller size
   * of world is proved. */
  prove(name, text, cells, model, progress) {
    return this.post({ kind: "prove", name, text, cells, model: model || null }, progress);
  }

  /** The trace `traceText` (its text, or a File of it) read against the
   * program `text`: {parsed}. */
  parse(traceText, text) {
    return this.post({ kind: "parse", traceText, text });
  }

  post(job, progress = null) {
    if (this.pending) this.stop();
    this.spare();
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending = { id, resolve, reject, progress };
      this.worker.postMessage({ id, ...job });
    });
  }

  /** Ends the run at once: its worker goes, a fresh one comes. */
  stop() {
    const job = this.pending;
    this.pending = null;
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.spare();
    if (job) job.resolve({ stopped: true });
  }
}
