#include "app/fx_principal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/host_commands.h"
#include "app/huevista_startup.h"

void FxPrincipal::startServicePrincipal(int argc, char** argv) {
    InstallHuevistaStartup();
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const int status = RunHostCommandLine(words, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    // The global record is torn down by its exit handler.
    std::exit(status);
}
