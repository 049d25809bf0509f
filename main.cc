// The program entry of dodar: the command line and the host platform, handed
// to the driver.
#include <iostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = dodar::commandLineArguments(argc, argv);
  return dodar::runDodar(arguments, dodar::hostPlatform(), std::cout, std::cerr);
}
