// The footprint of every kernel (see kernel_abi.h), read by the compute layer to decide whether
// a command buffer may run band by band. Each kernel's footprint is declared with it in the kernel
// table (gpu/kernel_table.h); a kernel missing here runs step by step.

#include "gpu/kernel_table.h"
#include "platform/compute/kernel_abi.h"

extern "C" __attribute__((visibility("default"))) const hv_kernel_footprint hv_kernel_footprints[] = {
#define HV_KERNEL_FOOTPRINT(id, function, failureName, footprint) {#function, HV_FOOTPRINT_##footprint},
    HV_KERNELS(HV_KERNEL_FOOTPRINT)
#undef HV_KERNEL_FOOTPRINT
        {nullptr, HV_FOOTPRINT_OTHER},
};
