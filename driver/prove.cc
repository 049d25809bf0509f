// dodar --prove: the model and the programs compiled, and then proved.
#include "driver/prove.h"

#include <optional>
#include <string>
#include <vector>

#include "driver/case_commands.h"
#include "driver/compilation.h"
#include "grading/class_proof.h"
#include "grading/shown_text.h"

namespace dodar {

int provePrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                  std::ostream& diagnostics) {
  // Checked before the model or a program is read: 0 and kMostProofCells + 1 both end here with
  // status 2.
  if (invocation.proveCells < 1 || invocation.proveCells > kMostProofCells) {
    diagnostics << "dodar: --prove takes a number of cells from 1 to " << kMostProofCells
                << ", not " << invocation.proveCells << '\n';
    return 2;
  }
  // A maxCalls of 0 selects kDefaultMaxCalls; 500 stays 500.
  const ProofSettings settings{invocation.proveCells,
                               invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls,
                               invocation.compareRobot};
  std::optional<RobotCode> model;
  if (invocation.model) {
    // `diagnostics` is passed for both streams, so the model's I/O failure reports stay out of
    // `out` too.
    model = checkedRobotCode(*invocation.model, platform, diagnostics, diagnostics);
    if (!model) {
      diagnostics << "dodar: the model " << printable(*invocation.model)
                  << " does not compile: nothing was proved\n";
      return 2;
    }
  }
  out.flush();
  diagnostics.flush();
  // A program that is a link is refused as --test refuses it.
  std::vector<CompiledProgram> programs;
  for (const std::string& file : invocation.programs) {
    // Unlike the model, a program causes no early return here: each file gets its entry, in the
    // invocation's order.
    programs.push_back(compileHandedIn(file, platform, invocation.followLinks));
  }
  // The pointer leads into the local `model`, so it holds for this call only; null asks just for
  // freedom from run-time errors.
  return proveClass(programs, model ? &*model : nullptr, settings, platform, out, diagnostics);
}

}  // namespace dodar
