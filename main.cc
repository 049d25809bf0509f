// The program entry of dodar: the real stages and the host platform, handed
// to the driver.
#include <iostream>
#include <string>
#include <vector>

#include "backend/codegen.h"
#include "checker/checker.h"
#include "driver/driver.h"
#include "driver/platform.h"
#include "frontend/parser.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = dodar::commandLineArguments(argc, argv);
  const dodar::Stages stages{dodar::parseProgram, dodar::checkProgram, dodar::cFileSize,
                             dodar::emitCFile};
  return dodar::runDodar(arguments, stages, dodar::hostPlatform(), std::cout, std::cerr);
}
