#pragma once
// The service principal that the plug-in executable hands itself over to. In this stand-in the
// principal is the host: it loads the effect (installs its start-up), runs the command of the
// program's command line against it, and ends the process with the command's exit status. The
// command's results go to the process's standard output; the plug-in's log goes to standard error.

class FxPrincipal {
public:
    [[noreturn]] static void startServicePrincipal(int argc, char** argv);
};
