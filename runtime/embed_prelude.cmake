# Joins the pieces of the simulator runtime (the files that PIECES lists, in
# DIRECTORY) into one C file (JOINED), the text every generated C file starts
# with, and turns its bytes into a C++ source (OUTPUT) that defines
# `dodar::preludeText()`. The bytes are written as numbers, so no text of the
# runtime can end a literal early.
#
# A piece that the build makes (run_kinds.c, run_operations.c) is read from GENERATED instead.
#
# Run as: cmake -DDIRECTORY=runtime -DGENERATED=build/runtime -DPIECES=prelude_pieces.txt
#               -DJOINED=prelude.c -DOUTPUT=prelude_text.cc -P embed_prelude.cmake

file(STRINGS "${PIECES}" names REGEX "^[^#]")
if(NOT names)
  message(FATAL_ERROR "${PIECES} names no piece")
endif()
# The pieces are ASCII text, which CMake's strings carry unchanged.
file(WRITE "${JOINED}.part" "")
foreach(name IN LISTS names)
  if(EXISTS "${DIRECTORY}/${name}")
    file(READ "${DIRECTORY}/${name}" piece)
  else()
    file(READ "${GENERATED}/${name}" piece)
  endif()
  if(piece STREQUAL "")
    message(FATAL_ERROR "${DIRECTORY}/${name} is empty")
  endif()
  file(APPEND "${JOINED}.part" "${piece}")
endforeach()
# The joined text, for the tests and tools that read it, replaced only once
# whole.
file(RENAME "${JOINED}.part" "${JOINED}")

file(READ "${JOINED}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes per line of the generated array.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}"
"// Generated from the runtime's pieces by runtime/embed_prelude.cmake: do not edit.
#include \"runtime/prelude.h\"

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
