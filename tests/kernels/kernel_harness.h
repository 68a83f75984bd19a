/*
 * Carries test colours as float RGBA vectors: image and row pack them into a texture, run binds
 * resources and dispatches, read unpacks the texels into floats again. apply chains these with one
 * texture bound as both source and target, so the kernel overwrites its input and the result is
 * read from the same place. Failures surface in two ways: image and cube throw when a texture is
 * refused, while run returns text, with an empty string for success. run blocks until the commands
 * finish, so results can be read straight after it.
 */
#pragma once
// Runs one kernel of the library over small images, through the compute layer as the render
// does: textures and parameter buffers bound by index, one dispatch of 64 x 16 threadgroups.

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/compute/metal.h"

namespace kernel_test {

using Pixels = std::vector<std::array<float, 4>>;

// Each helper asks for the device anew, so textures, buffers and pipelines made by separate calls
// work together only as long as the calls yield the same device.
inline std::shared_ptr<MTLDevice> device() { return MTLCreateSystemDefaultDevice(); }

// A w x h texture of `format` holding `pixels` (row after row; components in memory order).
inline std::shared_ptr<MTLTexture> image(const Pixels& pixels, NSUInteger w, NSUInteger h,
                                         MTLPixelFormat format = MTLPixelFormatRGBA32Float) {
    auto t = device()->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false));
    if (!t)
        throw std::runtime_error("the compute layer refused a " + std::to_string(w) + " x " + std::to_string(h) +
                                 " texture");
    // Starts zeroed, so texels beyond the end of `pixels` upload as zeros; surplus pixels are
    // ignored by the loop's double bound.
    std::vector<unsigned char> bytes(w * h * MTLPixelFormatBytesPerTexel(format));
    for (size_t i = 0; i < w * h && i < pixels.size(); ++i)
        for (int c = 0; c < 4; ++c) {
            const float v = pixels[i][c];
            if (format == MTLPixelFormatRGBA32Float) std::memcpy(&bytes[16 * i + 4 * c], &v, 4);
            if (format == MTLPixelFormatRGBA16Float) {
                // Rounds to the nearest half; magnitudes too large for a half turn infinite.
                const _Float16 h16 = static_cast<_Float16>(v);
                std::memcpy(&bytes[8 * i + 2 * c], &h16, 2);
            }
            // Adding 0.5 before truncation rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
            // Values must lie within 0 and 1, as converting a float beyond the range of unsigned
            // char is undefined. Component 0 is blue in this format.
            if (format == MTLPixelFormatBGRA8Unorm) bytes[4 * i + c] = static_cast<unsigned char>(v * 255.0f + 0.5f);
        }
    t->replaceRegion(MTLRegionMake2D(0, 0, w, h), 0, bytes.data(), w * MTLPixelFormatBytesPerTexel(format));
    return t;
}

// One row of pixels.
inline std::shared_ptr<MTLTexture> row(const Pixels& pixels, MTLPixelFormat format = MTLPixelFormatRGBA32Float) {
    return image(pixels, pixels.size(), 1, format);
}

// Mirrors the packing in image for the same three formats; with another format the components stay
// at 0.
inline Pixels read(const std::shared_ptr<MTLTexture>& t) {
    const NSUInteger w = t->width(), h = t->height(), bpt = MTLPixelFormatBytesPerTexel(t->pixelFormat());
    std::vector<unsigned char> bytes(w * h * bpt);
    t->getBytes(bytes.data(), w * bpt, MTLRegionMake2D(0, 0, w, h), 0);
    Pixels out(w * h);
    for (size_t i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) {
            // Copying bytes rather than converting keeps NaN payloads and signed zeros, which
            // bit-exact comparisons depend on.
            if (t->pixelFormat() == MTLPixelFormatRGBA32Float) std::memcpy(&out[i][c], &bytes[16 * i + 4 * c], 4);
            if (t->pixelFormat() == MTLPixelFormatRGBA16Float) {
                _Float16 h16;
                std::memcpy(&h16, &bytes[8 * i + 2 * c], 2);
                out[i][c] = float(h16);
            }
            // The 8-bit trip is lossy: 0.5 stored as 128 reads back as about 0.50196.
            if (t->pixelFormat() == MTLPixelFormatBGRA8Unorm) out[i][c] = bytes[4 * i + c] / 255.0f;
        }
    return out;
}

// A cube texture of size n filled by f(r, g, b) at lattice points i / (n - 1).
template <class F>
std::shared_ptr<MTLTexture> cube(unsigned n, F f) {
    // The pixel format is left at the descriptor's default; the upload below supplies four floats,
    // 16 bytes, per texel.
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType3D;
    d.width = d.height = d.depth = n;
    auto t = device()->newTextureWithDescriptor(d);
    if (!t) throw std::runtime_error("the compute layer refused a cube of " + std::to_string(n) + " points");
    std::vector<float> texels(size_t(n) * n * n * 4);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r) {
                // Needs n of at least 2, since n = 1 would divide 0 by 0. With n = 5 the lattice
                // steps are 0.25.
                const std::array<float, 3> v = f(float(r) / (n - 1), float(g) / (n - 1), float(b) / (n - 1));
                // Red varies fastest and blue slowest: for n = 5, lattice point (1, 2, 3) is texel
                // (3 * 5 + 2) * 5 + 1 = 86.
                float* p = &texels[4 * ((size_t(b) * n + g) * n + r)];
                p[0] = v[0], p[1] = v[1], p[2] = v[2], p[3] = 1.0f;
            }
    t->replaceRegion(MTLRegionMake3D(0, 0, 0, n, n, n), 0, 0, texels.data(), n * 16, n * n * 16);
    return t;
}

// Copies the raw bytes of `value`, so T must be trivially copyable and laid out as the kernel
// reads it.
template <class T>
std::shared_ptr<MTLBuffer> buffer(const T& value) {
    return device()->newBufferWithBytes(&value, sizeof value, MTLResourceStorageModeManaged);
}

// Overload resolution prefers this more specialised template for vectors; the one above would copy
// the vector object itself instead of its elements.
template <class T>
std::shared_ptr<MTLBuffer> buffer(const std::vector<T>& values) {
    return device()->newBufferWithBytes(values.data(), values.size() * sizeof(T), MTLResourceStorageModeManaged);
}

// Textures and buffers are numbered separately, so both lists may use index 0.
struct Bindings {
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLTexture>>> textures;
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLBuffer>>> buffers;
};

// Runs `kernel` over a grid of w x h threads; returns the command buffer's error text ("" when
// it ran).
inline std::string run(const char* kernel, const Bindings& b, NSUInteger w, NSUInteger h,
                       MTLSize threads = {64, 16, 1}) {
    auto dev = device();
    auto library = dev->newDefaultLibrary();
    if (!library) return "no kernel library";
    std::shared_ptr<const MTLError> error;
    auto pipeline = dev->newComputePipelineStateWithFunction(library->newFunctionWithName(kernel), &error);
    if (!pipeline) return "no pipeline for " + std::string(kernel);
    auto commands = dev->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    for (const auto& [i, t] : b.textures) encoder->setTexture(t, i);
    for (const auto& [i, buf] : b.buffers) encoder->setBuffer(buf, 0, i);
    // Rounds up to whole threadgroups: 1100 x 1000 gives 18 x 63 groups, or 1152 x 1008 threads.
    // The grid can therefore reach past the image.
    encoder->dispatchThreadgroups(
        {(w + threads.width - 1) / threads.width, (h + threads.height - 1) / threads.height, 1}, threads);
    encoder->endEncoding();
    commands->commit();
    // The error is only settled once the work has finished, so this wait has to precede the check
    // below.
    commands->waitUntilCompleted();
    return commands->error() ? commands->error()->localizedDescription() : std::string();
}

// Runs an in-place image kernel (texture 0 = texture 1) over `pixels` with `buffers` at 0, 1, ...
inline Pixels apply(const char* kernel, const Pixels& pixels, std::vector<std::shared_ptr<MTLBuffer>> buffers,
                    MTLPixelFormat format = MTLPixelFormatRGBA32Float, std::string* error = nullptr) {
    auto t = row(pixels, format);
    Bindings b{{{0, t}, {1, t}}, {}};
    for (size_t i = 0; i < buffers.size(); ++i) b.buffers.push_back({i, buffers[i]});
    const std::string e = run(kernel, b, pixels.size(), 1);
    // Written on success too, which clears any earlier text in the caller's string. Without a
    // pointer a failure goes unreported, and the texture is read back either way.
    if (error) *error = e;
    return read(t);
}

}  // namespace kernel_test
