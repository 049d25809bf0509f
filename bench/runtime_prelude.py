"""The simulator prelude of the working tree or of an earlier commit, as the
build joins it from the runtime's pieces (runtime/prelude_pieces.txt gives
their order); commits from before the pieces kept it whole in
backend/prelude.c."""
import subprocess
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


def _joined(read):
    names = [line for line in read("prelude_pieces.txt").splitlines()
             if line and not line.startswith("#")]
    return "".join(read(name) for name in names)


def _git_show(commit, path):
    return subprocess.run(["git", "-C", str(REPO), "show", f"{commit}:{path}"],
                          capture_output=True, text=True, check=True).stdout


def prelude_now(build=REPO / "build"):
    """The build's prelude: two of its pieces are made by the build,
    run_kinds.c from base/diagnostic_kinds.def and run_operations.c from
    base/operations.def."""
    return (Path(build) / "runtime" / "prelude.c").read_text()


def prelude_of(commit):
    try:
        return _git_show(commit, "backend/prelude.c")
    except subprocess.CalledProcessError:
        return _joined(lambda name: _git_show(commit, f"runtime/{name}"))
