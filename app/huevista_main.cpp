// The plug-in executable: everything happens in answer to the host, once the service principal
// runs.

#include "app/fx_principal.h"

int main(int argc, char** argv) {
    FxPrincipal::startServicePrincipal(argc, argv);
    return 0;
}
