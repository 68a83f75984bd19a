#pragma once
// The compute layer in one include: devices, queues, command buffers, encoders, pipelines,
// buffers and textures, shaped like the platform GPU interface that the system's code calls.

#include "platform/compute/mtl_buffer.h"
#include "platform/compute/mtl_command.h"
#include "platform/compute/mtl_device.h"
#include "platform/compute/mtl_library.h"
#include "platform/compute/mtl_texture.h"
#include "platform/compute/mtl_types.h"
