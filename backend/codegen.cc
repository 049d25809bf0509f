// The complete C file: the simulator runtime, a `#line` directive that points
// gcc at the ZEVAREV source, then the program's forward declarations and
// state functions.
#include "backend/codegen.h"

#include <utility>
#include <vector>

#include "backend/c_quote.h"
#include "backend/layout.h"
#include "backend/prelude.h"
#include "backend/pretty.h"

namespace dodar {

std::string renderCFile(std::string_view sourcePath, const Program& program) {
  std::vector<Doc> parts;
  parts.push_back(text(std::string(preludeText())));
  parts.push_back(text("#line 1 " + quoteCString(sourcePath)));
  parts.push_back(pretty(program));
  parts.push_back(text("\n"));
  return render(verticalList(std::move(parts)));
}

}  // namespace dodar
