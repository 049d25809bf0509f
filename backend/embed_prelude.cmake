# Turns the simulator runtime (INPUT, a C file) into a C++ source (OUTPUT)
# that defines `dodar::preludeText()` over the file's exact bytes. The bytes
# are written as numbers, so no text of the file can end a literal early.
#
# Run as: cmake -DINPUT=prelude.c -DOUTPUT=prelude_text.cc -P embed_prelude.cmake

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes per line of the generated array.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}"
"// Generated from backend/prelude.c by backend/embed_prelude.cmake: do not edit.
#include \"backend/prelude.h\"

namespace dodar {
namespace {

constexpr unsigned char kPrelude[] = {
    ${bytes}
};

}  // namespace

std::string_view preludeText() {
  return std::string_view(reinterpret_cast<const char*>(kPrelude), sizeof kPrelude);
}

}  // namespace dodar
")
