#include "app/fx_principal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/huevista_startup.h"
#include "command_line/command_output.h"
#include "command_line/host_commands.h"
#include "global_record/gd_huevista.h"

void FxPrincipal::startServicePrincipal(int argc, char** argv) {
    // Before anything is logged: the log's lines go to standard error from here on.
    CommandOutput results;
    InstallHuevistaStartup();
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    int status = RunHostCommandLine(words, results.stream(), std::cerr);
    status = results.finish(status, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    // The log rotation of this run's start runs on a detached thread; it must not outlive the
    // process's static objects, which exit destroys.
    GDHuevista::waitForLogRotations(std::chrono::seconds(30));
    // The global record is torn down by its exit handler.
    std::exit(status);
}
