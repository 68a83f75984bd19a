// The plug-in executable: everything happens in answer to the host, once the service principal
// runs. Before anything is opened, a closed standard stream is filled with /dev/null.

#include "app/fx_principal.h"
#include "platform/system/standard_streams.h"

int main(int argc, char** argv) {
    if (!OpenClosedStandardStreams()) return 1;
    FxPrincipal::startServicePrincipal(argc, argv);
    return 0;
}
