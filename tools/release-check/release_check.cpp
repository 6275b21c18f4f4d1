// release-check: the release's checks on the bytes of the exe, the zip and
// the text files (see --help, and release_check.h).
#include <iostream>
#include <string_view>
#include <vector>

#include "release_check.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return release_check::RunCommand(args, std::cout, std::cerr);
}
