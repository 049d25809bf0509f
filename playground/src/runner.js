// Runs in a worker made from the engine's own text, which stands in the page
// as the script #dodar-engine: a run that never ends is ended by ending its
// worker, and a new worker takes its place.

const WORKER_MAIN = `
const ready = createDodarEngine();
onmessage = async (event) => {
  const { id, kind, name, text, stdin, trace, maxCalls, casesName, casesText } = event.data;
  try {
    const engine = await ready;
    const result = kind === "test" ? engine.test(casesName, casesText, name, text, { maxCalls })
      : await engine.run(name, text, stdin, { trace, maxCalls });
    postMessage({ id, result });
  } catch (error) {
    postMessage({ id, error: String((error && error.message) || error) });
  }
};
`;

export class Runner {
  constructor(engineText) {
    this.url = URL.createObjectURL(new Blob([engineText, "\n", WORKER_MAIN], { type: "text/javascript" }));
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

  get running() { return this.pending !== null; }

  /** `dodar --run` of the program on `stdin`: {status, stdout, stderr,
   * trace}, or {stopped: true} when stop() ends it first. */
  run(name, text, stdin, options) {
    return this.post({ kind: "run", name, text, stdin, trace: Boolean(options.trace), maxCalls: options.maxCalls || 0 });
  }

  /** The engine's test of the program on a cases file: {status, stdout,
   * stderr, report}, or {stopped: true}. */
  test(casesName, casesText, name, text) {
    return this.post({ kind: "test", casesName, casesText, name, text, maxCalls: 0 });
  }

  post(job) {
    if (this.pending) this.stop();
    this.spare();
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending = { id, resolve, reject };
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
