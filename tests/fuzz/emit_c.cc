// Writes the C file that dodar would hand to gcc for one robot program:
//   emit_c SOURCE.kog OUTPUT.c NAME
// where NAME is the source name the C text's #line directives carry. The
// simulator fuzz target is built from these files; a program with errors
// fails the build with its reports.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "backend/codegen.h"
#include "checker/checker.h"
#include "frontend/parser.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: emit_c SOURCE.kog OUTPUT.c NAME\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string name = argv[3];

  std::variant<dodar::Program, dodar::ParseError> parsed = dodar::parseProgram(name, source);
  if (const auto* error = std::get_if<dodar::ParseError>(&parsed)) {
    std::cerr << dodar::formatReport(*error);
    return 1;
  }
  const dodar::Program& program = std::get<dodar::Program>(parsed);
  const std::vector<dodar::ParseError> errors = dodar::checkProgram(name, program);
  for (const dodar::ParseError& error : errors) std::cerr << dodar::formatReport(error);
  if (!errors.empty()) return 1;

  std::ofstream out(argv[2], std::ios::binary);
  dodar::emitCFile(name, program, [&out](std::string_view piece) { out << piece; });
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
