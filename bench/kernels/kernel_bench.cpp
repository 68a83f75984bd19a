// Every kernel of the library on a 3840 x 2160 frame, half-float (115) and float (125), through
// the compute layer as the render dispatches it. Each result carries `x_pass`: its time divided
// by the time of one plain read-and-write pass over the same texture (each row read into floats
// and written back, in parallel over rows as the layer runs a dispatch). Both are the fastest of
// their runs, which is what a machine busy with other work lets through most faithfully.

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "kernels/kernel_support.h"
#include "platform/compute/metal.h"

namespace {

constexpr NSUInteger W = 3840, H = 2160;

std::shared_ptr<MTLDevice> device() { return MTLCreateSystemDefaultDevice(); }

std::shared_ptr<MTLTexture> frame(MTLPixelFormat format) {
    auto t = device()->newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, W, H, false));
    std::vector<float> rowf(W * 4);
    std::vector<unsigned char> bytes(W * MTLPixelFormatBytesPerTexel(format));
    for (NSUInteger y = 0; y < H; ++y) {
        for (NSUInteger x = 0; x < W; ++x) {
            const float u = float(x) / W, v = float(y) / H;
            rowf[4 * x + 0] = 1.1f * u - 0.05f;
            rowf[4 * x + 1] = 0.3f + 0.6f * v * u;
            rowf[4 * x + 2] = std::fmod(u * 7.0f + v * 3.0f, 1.0f);
            rowf[4 * x + 3] = 1.0f;
        }
        if (format == MTLPixelFormatRGBA32Float) std::memcpy(bytes.data(), rowf.data(), bytes.size());
        else
            for (NSUInteger i = 0; i < W * 4; ++i) reinterpret_cast<_Float16*>(bytes.data())[i] = _Float16(rowf[i]);
        t->replaceRegion(MTLRegionMake2D(0, y, W, 1), 0, bytes.data(), bytes.size());
    }
    return t;
}

// One plain read-and-write pass: every row read into floats and written back in place, with
// the same half-float conversions as the kernels.
void plainPass(const std::shared_ptr<MTLTexture>& t) {
    const hv_texture_binding b = t->binding();
    tbb::parallel_for(tbb::blocked_range<NSUInteger>(0, H, 16), [&](const tbb::blocked_range<NSUInteger>& r) {
        alignas(64) float scratch[4 * 512];
        for (NSUInteger y = r.begin(); y < r.end(); ++y)
            for (NSUInteger x = 0; x < W; x += 512) {
                const NSUInteger n = std::min<NSUInteger>(512, W - x);
                unsigned char* p = b.data + y * b.bytes_per_row + x * b.bytes_per_texel;
                if (b.pixel_format == HV_PIXEL_FORMAT_RGBA32_FLOAT) {
                    std::memcpy(scratch, p, n * 16);
                    benchmark::ClobberMemory();
                    std::memcpy(p, scratch, n * 16);
                } else {
                    auto* h = reinterpret_cast<_Float16*>(p);
                    hvk::halves_to_floats(h, scratch, uint32_t(4 * n));
                    benchmark::ClobberMemory();
                    hvk::floats_to_halves(scratch, h, uint32_t(4 * n));
                }
            }
    });
}

double secondsOf(const std::function<void()>& f, int runs) {
    std::vector<double> s;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        s.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return *std::min_element(s.begin(), s.end());
}

double plainPassSeconds(MTLPixelFormat format) {
    static std::map<MTLPixelFormat, double> cache;
    if (auto it = cache.find(format); it != cache.end()) return it->second;
    auto t = frame(format);
    plainPass(t);
    return cache[format] = secondsOf([&] { plainPass(t); }, 40);
}

template <class T>
std::shared_ptr<MTLBuffer> buffer(const T& v) {
    return device()->newBufferWithBytes(&v, sizeof v, MTLResourceStorageModeManaged);
}
template <class T>
std::shared_ptr<MTLBuffer> buffer(const std::vector<T>& v) {
    return device()->newBufferWithBytes(v.data(), v.size() * sizeof(T), MTLResourceStorageModeManaged);
}

std::shared_ptr<MTLTexture> cube64() {
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType3D;
    d.width = d.height = d.depth = 64;
    auto t = device()->newTextureWithDescriptor(d);
    std::vector<float> texels(64 * 64 * 64 * 4);
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                float* p = &texels[4 * ((b * 64 + g) * 64 + r)];
                p[0] = std::pow(r / 63.0f, 1.1f), p[1] = g / 63.0f * 0.95f, p[2] = std::sqrt(b / 63.0f), p[3] = 1;
            }
    t->replaceRegion(MTLRegionMake3D(0, 0, 0, 64, 64, 64), 0, 0, texels.data(), 64 * 16, 64 * 64 * 16);
    return t;
}

std::shared_ptr<MTLTexture> rowLut(MTLPixelFormat format) {
    auto t = device()->newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 1024, 1, false));
    const int comps = format == MTLPixelFormatR32Float ? 1 : 4;
    std::vector<float> v(1024 * comps);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::sqrt(float(i / comps) / 1023.0f);
    t->replaceRegion(MTLRegionMake2D(0, 0, 1024, 1), 0, v.data(), 1024 * 4 * comps);
    return t;
}

using Points = std::vector<math::vector2<float>>;

Points cameraCurve() {  // a decoding curve of 1024 points, as a camera pack holds one
    Points p;
    for (int i = 0; i < 1024; ++i) {
        const float x = i / 1023.0f;
        p.push_back({x, colorscience::gamma::slog3_to_linear(math::vector3<float>{x, x, x}, 0).x});
    }
    return p;
}

Points toolCurve() {
    return {{-0.1f, -0.12f}, {0.0f, 0.0f}, {0.25f, 0.2f}, {0.5f, 0.55f}, {0.75f, 0.8f}, {1.0f, 1.0f}, {1.1f, 1.08f}};
}

Points hslCurve() {  // two user points, repeated over three hue periods, with the anchors
    Points p{{-1.1f, 0.0f}};
    for (float a : {-1.0f, 0.0f, 1.0f}) {
        p.push_back({a + 0.05f, 0.1f});
        p.push_back({a + 0.6f, -0.08f});
    }
    p.push_back({2.2f, 0.0f});
    return p;
}

struct Three {
    uint32_t a, b, c;
};
struct Params16 {
    int32_t a, b, c, d;
};

// The bindings of each kernel besides texture 0 = texture 1 = the frame.
struct Setup {
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLTexture>>> textures;
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLBuffer>>> buffers;
    bool frameAsTexture = true;       // the frame at textures 0 and 1
    bool bufferImage = false;         // k3: the frame's pixels as a buffer image
    bool restoreFrame = false;        // the frame put back before each run, outside the timing
    MTLSize grid{W, H, 1};
};

Setup setupFor(const std::string& kernel, MTLPixelFormat format) {
    Setup s;
    const auto m709 = *colorscience::rgb_to_xyz_matrices().find(12);
    const auto camera = *colorscience::rgb_to_xyz_matrices().find(3);
    const Points curve = cameraCurve(), tool = toolCurve(), hsl = hslCurve();
    const auto n = [](const Points& p) { return uint32_t(p.size()); };
    if (kernel == "Apply1dLUT") s.textures = {{2, rowLut(MTLPixelFormatR32Float)}};
    else if (kernel == "Apply2dLUT") s.textures = {{2, rowLut(MTLPixelFormatRGBA32Float)}};
    else if (kernel == "Apply3dLUT") s.textures = {{2, cube64()}};
    else if (kernel == "Apply3dLUTBuffers") {
        s.frameAsTexture = false;
        s.bufferImage = true;
        s.textures = {{0, cube64()}};
        s.buffers = {{1, buffer(std::array<uint32_t, 4>{W, W, H, 64})}};
    } else if (kernel == "CopyTexture") {
        s.frameAsTexture = false;
        s.textures = {{1, device()->newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA32Float, W, H, false))}};
    } else if (kernel == "CopyTextureToBuffer32bit" || kernel == "CopyTextureToBuffer16bit") {
        s.frameAsTexture = false;
        const NSUInteger bytes = kernel == "CopyTextureToBuffer32bit" ? 16 : 8;
        s.buffers = {{0, device()->newBufferWithLength(W * H * bytes, 0)}, {1, buffer(std::array<uint32_t, 4>{W, W, H, 0})}};
    } else if (kernel == "ResizeForHistogram") {
        s.buffers = {{0, device()->newBufferWithLength(270 * 480 * 4, 0)}, {1, buffer(Three{480, 480, 270})}};
    } else if (kernel == "ApplySaturation") s.buffers = {{0, buffer(1.3f)}};
    else if (kernel == "ApplyHSLCurves")
        s.buffers = {{0, buffer(hsl)}, {1, buffer(hsl)}, {2, buffer(hsl)}, {3, buffer(Three{n(hsl), n(hsl), n(hsl)})}};
    else if (kernel == "ApplyTransferFunction") s.buffers = {{0, buffer(n(curve))}, {1, buffer(curve)}};
    else if (kernel == "ApplyExposure") s.buffers = {{0, buffer(std::array<float, 3>{0.5f, 0.0f, 0.0f})}};
    else if (kernel == "Apply4x4Matrix") s.buffers = {{0, buffer(m709)}};
    else if (kernel == "ApplyWhiteBalance") s.buffers = {{0, buffer(m709)}, {1, buffer(m709)}, {2, buffer(m709)}};
    else if (kernel == "ApplyYRGBCurve") s.buffers = {{0, buffer(n(tool))}, {1, buffer(tool)}};
    else if (kernel == "ApplyRGBCurves")
        s.buffers = {{0, buffer(Three{n(tool), n(tool), n(tool)})}, {1, buffer(tool)}, {2, buffer(tool)}, {3, buffer(tool)}};
    else if (kernel == "ApplyColorWheels") s.buffers = {{0, buffer(std::array<float, 6>{0.3f, 0.04f, 2.0f, 0.01f, -1.0f, 0.09f})}};
    else if (kernel == "ApplyLiftGammaGain") s.buffers = {{0, buffer(std::array<float, 3>{0.05f, 0.1f, -0.05f})}};
    else if (kernel == "ApplyLevels") s.buffers = {{0, buffer(std::array<float, 3>{0.05f, 0.45f, 0.95f})}};
    else if (kernel.find("FalseColor") != std::string::npos)
        s.buffers = {{0, buffer(Three{n(curve), 12, 17})}, {1, buffer(curve)}, {2, buffer(camera)}};
    else if (kernel == "ApplyColorManagementConversionFromFCP" || kernel == "ApplyColorManagementConversionToFCP") {
        const bool fromHost = kernel == "ApplyColorManagementConversionFromFCP";
        s.buffers = {{0, buffer(fromHost ? Params16{12, 3, 17, 2} : Params16{3, 12, 2, 17})}};
    } else if (kernel == "ApplyViewTransform")
        s.buffers = {{0, buffer(Three{n(curve), 15, 24})}, {1, buffer(curve)}, {2, buffer(camera)}, {3, buffer(m709)}};
    // Kernels that decode and encode, run again and again in place, take their own output for
    // camera code values and run the frame off towards huge values, infinities and NaNs, which
    // no chain feeds them: each of their runs starts from the frame.
    s.restoreFrame = kernel.find("FalseColor") != std::string::npos || kernel.find("ColorManagement") != std::string::npos ||
                     kernel == "ApplyViewTransform";
    (void)format;
    return s;
}

void BM_Kernel(benchmark::State& state, std::string kernel, MTLPixelFormat format) {
    auto dev = device();
    auto library = dev->newDefaultLibrary();
    std::shared_ptr<const MTLError> error;
    auto pipeline = dev->newComputePipelineStateWithFunction(library->newFunctionWithName(kernel.c_str()), &error);
    if (!pipeline) {
        state.SkipWithError("no pipeline");
        return;
    }
    auto t = frame(format);
    Setup s = setupFor(kernel, format);
    std::shared_ptr<MTLBuffer> image;
    if (s.bufferImage) {
        image = dev->newBufferWithLength(W * H * 16, 0);
        t->getBytes(image->contents(), W * 16, MTLRegionMake2D(0, 0, W, H), 0);
        if (format != MTLPixelFormatRGBA32Float) {
            auto f = frame(MTLPixelFormatRGBA32Float);
            f->getBytes(image->contents(), W * 16, MTLRegionMake2D(0, 0, W, H), 0);
        }
    }
    auto queue = dev->newCommandQueue();
    const auto once = [&] {
        auto commands = queue->commandBuffer();
        auto encoder = commands->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setTexture(t, 0);
        if (s.frameAsTexture) encoder->setTexture(t, 1);
        for (const auto& [i, tex] : s.textures) encoder->setTexture(tex, i);
        for (const auto& [i, buf] : s.buffers) encoder->setBuffer(buf, 0, i);
        if (image) encoder->setBuffer(image, 0, 0);
        const NSUInteger w = pipeline->threadExecutionWidth(), h = pipeline->maxTotalThreadsPerThreadgroup() / w;
        encoder->dispatchThreadgroups({(s.grid.width + w - 1) / w, (s.grid.height + h - 1) / h, 1}, {w, h, 1});
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        if (commands->error()) state.SkipWithError(commands->error()->localizedDescription().c_str());
    };
    once();
    std::vector<unsigned char> original;
    const NSUInteger rowBytes = W * MTLPixelFormatBytesPerTexel(format);
    if (s.restoreFrame) {
        original.resize(rowBytes * H);
        frame(format)->getBytes(original.data(), rowBytes, MTLRegionMake2D(0, 0, W, H), 0);
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        if (s.restoreFrame) {
            t->replaceRegion(MTLRegionMake2D(0, 0, W, H), 0, original.data(), rowBytes);
            plainPass(t);  // leaves the caches as the timed plain passes find them
        }
        const auto t0 = std::chrono::steady_clock::now();
        once();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_pass"] = *std::min_element(seconds.begin(), seconds.end()) / plainPassSeconds(format);
    state.counters["pass_ms"] = plainPassSeconds(format) * 1e3;
}

const char* const kKernels[] = {
    "Apply1dLUT", "Apply2dLUT", "Apply3dLUT", "Apply3dLUTBuffers", "CopyTexture", "CopyTextureToBuffer32bit",
    "CopyTextureToBuffer16bit", "Swizzle", "ApplySaturation", "ApplyHSLCurves", "FullToLimitedConversion",
    "LimitedToFullConversion", "ApplyTransferFunction", "ApplyExposure", "Apply4x4Matrix", "ApplyWhiteBalance",
    "ApplyYRGBCurve", "ApplyRGBCurves", "ApplyColorWheels", "ApplyLiftGammaGain", "ApplyLevels", "ResizeForHistogram",
    "ApplyMiddleGreyFalseColor", "ApplySkinToneFalseColor", "ApplyTempFalseColor", "ApplyTintFalseColor",
    "ApplyColorManagementConversionFromFCP", "ApplyColorManagementConversionToFCP", "ApplyViewTransform"};

const bool registered = [] {
    for (MTLPixelFormat f : {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA32Float})
        for (const char* k : kKernels)
            benchmark::RegisterBenchmark((std::string(k) + (f == MTLPixelFormatRGBA16Float ? "/rgba16f" : "/rgba32f")).c_str(),
                                         BM_Kernel, std::string(k), f)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(8);
    return true;
}();

}  // namespace
