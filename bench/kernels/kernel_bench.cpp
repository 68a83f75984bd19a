// Every kernel of the library as the render runs it: on the chain's float working texture
// (RGBA32F), one texture per tile. A run is a 3840 x 2160 frame cut into tiles as the host cuts
// it (its default tile size; the tiles on the right and at the bottom are narrower), the tiles
// worked on the host's threads at once, each tile one dispatch through the compute layer.
//
// Each result carries `x_pass`: its time divided by the time of one plain read-and-write pass
// over the same tiles (each tile's rows read into floats and written back, the rows of a tile in
// parallel as the layer runs a dispatch, the tiles on the same threads), timed just before the
// kernel in every run. Both are the fastest of their runs, which is what a machine busy with
// other work lets through most faithfully. Every run starts from the same working textures, so
// kernels that decode and encode do not run off towards huge values and NaNs by working on
// their own output.

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "platform/compute/metal.h"
#include "platform/host/host_frame_render.h"

namespace {

constexpr NSUInteger kFrameWidth = 3840, kFrameHeight = 2160;

std::shared_ptr<MTLDevice> device() { return MTLCreateSystemDefaultDevice(); }

std::shared_ptr<MTLTexture> texture2D(MTLPixelFormat format, NSUInteger w, NSUInteger h) {
    MTLTextureDescriptor d = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false);
    d.usage = MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite;
    return device()->newTextureWithDescriptor(d);
}

// One tile of the frame: its place (row 0 at the top) and its working texture.
struct Tile {
    NSUInteger left, top, width, height;
    std::shared_ptr<MTLTexture> working;
    std::vector<float> pixels;  // the working texture's first contents, to start each run from
};

// A smooth test picture over the whole frame, a little below 0 and above 1 in red.
void framePixel(NSUInteger x, NSUInteger y, float* rgba) {
    const float u = float(x) / kFrameWidth, v = float(y) / kFrameHeight;
    rgba[0] = 1.1f * u - 0.05f;
    rgba[1] = 0.3f + 0.6f * v * u;
    rgba[2] = std::fmod(u * 7.0f + v * 3.0f, 1.0f);
    rgba[3] = 1.0f;
}

// The frame's tiles, cut as the host cuts its output.
std::vector<Tile> frameTiles() {
    const NSUInteger size = NSUInteger(FrameRenderOptions().tileSize);
    std::vector<Tile> tiles;
    for (NSUInteger top = 0; top < kFrameHeight; top += size)
        for (NSUInteger left = 0; left < kFrameWidth; left += size) {
            Tile t{left, top, std::min(size, kFrameWidth - left), std::min(size, kFrameHeight - top), nullptr, {}};
            t.pixels.resize(4 * t.width * t.height);
            for (NSUInteger y = 0; y < t.height; ++y)
                for (NSUInteger x = 0; x < t.width; ++x)
                    framePixel(left + x, top + y, &t.pixels[4 * (y * t.width + x)]);
            t.working = texture2D(MTLPixelFormatRGBA32Float, t.width, t.height);
            tiles.push_back(std::move(t));
        }
    return tiles;
}

void restore(const std::vector<Tile>& tiles) {
    for (const Tile& t : tiles)
        t.working->replaceRegion(MTLRegionMake2D(0, 0, t.width, t.height), 0, t.pixels.data(), t.width * 16);
}

// Calls work(i) for every tile index on the host's threads, each taking the next tile when it
// is done with one, as the host renders a frame.
void onHostThreads(size_t tileCount, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    const auto loop = [&] {
        for (size_t i = next++; i < tileCount; i = next++) work(i);
    };
    const unsigned threadCount = std::max(1u, std::min<unsigned>(FrameRenderOptions().threads, unsigned(tileCount)));
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(loop);
    loop();
    for (std::thread& t : threads) t.join();
}

// One plain read-and-write pass over the tiles: every row read into floats and written back in
// place, in runs as long as the kernels' runs, the rows of a tile in bands of a threadgroup's
// height in parallel.
void plainPass(const std::vector<Tile>& tiles) {
    onHostThreads(tiles.size(), [&](size_t i) {
        const hv_texture_binding b = tiles[i].working->binding();
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, b.height, 16), [&](const tbb::blocked_range<uint32_t>& r) {
            alignas(64) float scratch[4 * 512];
            for (uint32_t y = r.begin(); y < r.end(); ++y)
                for (uint32_t x = 0; x < b.width; x += 512) {
                    const uint32_t n = std::min<uint32_t>(512, b.width - x);
                    unsigned char* p = b.data + y * b.bytes_per_row + x * b.bytes_per_texel;
                    std::memcpy(scratch, p, n * 16);
                    benchmark::ClobberMemory();
                    std::memcpy(p, scratch, n * 16);
                }
        });
    });
}

double fastest(const std::vector<double>& seconds) { return *std::min_element(seconds.begin(), seconds.end()); }

double secondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    auto t = texture2D(format, 1024, 1);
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

// How the working texture is bound: read and written in place (the chain's steps and its
// histogram), copied in from or out to a half-float tile of the host, read only (the cube
// export's read-back), or its pixels held in a buffer image (the camera-match cubes are composed
// in buffer images of the same number of pixels as a tile).
enum class Working { InPlace, FromHostTile, ToHostTile, ReadOnly, AsBufferImage };

// A kernel's bindings besides the working texture, the same for every tile.
struct Setup {
    Working working = Working::InPlace;
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLTexture>>> textures;
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLBuffer>>> buffers;
};

Setup setupFor(const std::string& kernel) {
    Setup s;
    const auto m709 = *colorscience::rgb_to_xyz_matrices().find(12);
    const auto camera = *colorscience::rgb_to_xyz_matrices().find(3);
    const Points curve = cameraCurve(), tool = toolCurve(), hsl = hslCurve();
    const auto n = [](const Points& p) { return uint32_t(p.size()); };
    if (kernel == "Apply1dLUT")
        s.textures = {{2, rowLut(MTLPixelFormatR32Float)}};
    else if (kernel == "Apply2dLUT")
        s.textures = {{2, rowLut(MTLPixelFormatRGBA32Float)}};
    else if (kernel == "Apply3dLUT")
        s.textures = {{2, cube64()}};
    else if (kernel == "Apply3dLUTBuffers") {
        s.working = Working::AsBufferImage;
        s.textures = {{0, cube64()}};
    } else if (kernel == "CopyTexture/from_rgba16f")
        s.working = Working::FromHostTile;
    else if (kernel == "CopyTexture/to_rgba16f")
        s.working = Working::ToHostTile;
    else if (kernel.rfind("CopyTextureToBuffer", 0) == 0)
        s.working = Working::ReadOnly;
    else if (kernel == "ApplySaturation")
        s.buffers = {{0, buffer(1.3f)}};
    else if (kernel == "ApplyHSLCurves")
        s.buffers = {{0, buffer(hsl)}, {1, buffer(hsl)}, {2, buffer(hsl)}, {3, buffer(Three{n(hsl), n(hsl), n(hsl)})}};
    else if (kernel == "ApplyTransferFunction")
        s.buffers = {{0, buffer(n(curve))}, {1, buffer(curve)}};
    else if (kernel == "ApplyExposure")
        s.buffers = {{0, buffer(std::array<float, 3>{0.5f, 0.0f, 0.0f})}};
    else if (kernel == "Apply4x4Matrix")
        s.buffers = {{0, buffer(m709)}};
    else if (kernel == "ApplyWhiteBalance")
        s.buffers = {{0, buffer(m709)}, {1, buffer(m709)}, {2, buffer(m709)}};
    else if (kernel == "ApplyYRGBCurve")
        s.buffers = {{0, buffer(n(tool))}, {1, buffer(tool)}};
    else if (kernel == "ApplyRGBCurves")
        s.buffers = {
            {0, buffer(Three{n(tool), n(tool), n(tool)})}, {1, buffer(tool)}, {2, buffer(tool)}, {3, buffer(tool)}};
    else if (kernel == "ApplyColorWheels")
        s.buffers = {{0, buffer(std::array<float, 6>{0.3f, 0.04f, 2.0f, 0.01f, -1.0f, 0.09f})}};
    else if (kernel == "ApplyLiftGammaGain")
        s.buffers = {{0, buffer(std::array<float, 3>{0.05f, 0.1f, -0.05f})}};
    else if (kernel == "ApplyLevels")
        s.buffers = {{0, buffer(std::array<float, 3>{0.05f, 0.45f, 0.95f})}};
    else if (kernel.find("FalseColor") != std::string::npos)
        s.buffers = {{0, buffer(Three{n(curve), 12, 17})}, {1, buffer(curve)}, {2, buffer(camera)}};
    else if (kernel == "ApplyColorManagementConversionFromFCP" || kernel == "ApplyColorManagementConversionToFCP") {
        const bool fromHost = kernel == "ApplyColorManagementConversionFromFCP";
        s.buffers = {{0, buffer(fromHost ? Params16{12, 3, 17, 2} : Params16{3, 12, 2, 17})}};
    } else if (kernel == "ApplyViewTransform")
        s.buffers = {{0, buffer(Three{n(curve), 15, 24})}, {1, buffer(curve)}, {2, buffer(camera)}, {3, buffer(m709)}};
    return s;
}

// What one tile's dispatch binds of its own: the host tile it copies from or to, the buffers
// it writes, and its grid.
struct TileBindings {
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLTexture>>> textures;
    std::vector<std::pair<NSUInteger, std::shared_ptr<MTLBuffer>>> buffers;
    MTLSize grid;
};

TileBindings bindingsFor(const std::string& kernel, const Setup& s, const Tile& t) {
    TileBindings b{{}, {}, {t.width, t.height, 1}};
    const auto w = uint32_t(t.width), h = uint32_t(t.height);
    switch (s.working) {
        case Working::InPlace: b.textures = {{0, t.working}, {1, t.working}}; break;
        case Working::FromHostTile:
            b.textures = {{0, texture2D(MTLPixelFormatRGBA16Float, w, h)}, {1, t.working}};
            break;
        case Working::ToHostTile: b.textures = {{0, t.working}, {1, texture2D(MTLPixelFormatRGBA16Float, w, h)}}; break;
        case Working::ReadOnly: b.textures = {{0, t.working}}; break;
        case Working::AsBufferImage:  // the tile's pixels as RGBA floats in a buffer, worked in place
            b.buffers = {{0, buffer(t.pixels)}, {1, buffer(std::array<uint32_t, 4>{w, w, h, 64})}};
            break;
    }
    if (kernel.rfind("CopyTextureToBuffer", 0) == 0) {
        const NSUInteger bytes = kernel == "CopyTextureToBuffer32bit" ? 16 : 8;
        b.buffers = {{0, device()->newBufferWithLength(t.width * t.height * bytes, 0)},
                     {1, buffer(std::array<uint32_t, 4>{w, w, h, 0})}};
    } else if (kernel == "ResizeForHistogram") {  // as the chain asks for a tile's histogram
        const auto rows = uint32_t(float(h) / float(w) * 480.0f);
        b.buffers = {{0, device()->newBufferWithLength(NSUInteger(rows) * 480 * 4, 0)},
                     {1, buffer(Three{480, 480, rows})}};
        b.grid = {480, rows, 1};
    }
    return b;
}

void BM_Kernel(benchmark::State& state, std::string name) {
    const std::string kernel = name.substr(0, name.find('/'));
    auto dev = device();
    auto library = dev->newDefaultLibrary();
    std::shared_ptr<const MTLError> error;
    auto pipeline = dev->newComputePipelineStateWithFunction(library->newFunctionWithName(kernel.c_str()), &error);
    if (!pipeline) {
        state.SkipWithError("no pipeline");
        return;
    }
    const std::vector<Tile> tiles = frameTiles();
    const Setup s = setupFor(name);
    std::vector<TileBindings> bindings;
    for (const Tile& t : tiles) bindings.push_back(bindingsFor(name, s, t));
    auto queue = dev->newCommandQueue();
    std::atomic<bool> failed{false};
    const auto dispatch = [&](size_t i) {
        auto commands = queue->commandBuffer();
        auto encoder = commands->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        for (const auto& [index, tex] : bindings[i].textures) encoder->setTexture(tex, index);
        for (const auto& [index, tex] : s.textures) encoder->setTexture(tex, index);
        for (const auto& [index, buf] : s.buffers) encoder->setBuffer(buf, 0, index);
        for (const auto& [index, buf] : bindings[i].buffers) encoder->setBuffer(buf, 0, index);
        const NSUInteger w = pipeline->threadExecutionWidth(), h = pipeline->maxTotalThreadsPerThreadgroup() / w;
        const MTLSize grid = bindings[i].grid;
        encoder->dispatchThreadgroups({(grid.width + w - 1) / w, (grid.height + h - 1) / h, 1}, {w, h, 1});
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        if (commands->error()) failed = true;
    };
    // Each run times a plain pass and then the kernel, so that both meet the same load of the
    // machine: the ratio holds better than the times.
    std::vector<double> kernelSeconds, passSeconds;
    for (auto _ : state) {
        restore(tiles);
        passSeconds.push_back(secondsOf([&] { plainPass(tiles); }));
        kernelSeconds.push_back(secondsOf([&] { onHostThreads(tiles.size(), dispatch); }));
        state.SetIterationTime(kernelSeconds.back());
    }
    if (failed) {
        state.SkipWithError("a dispatch failed");
        return;
    }
    state.counters["x_pass"] = fastest(kernelSeconds) / fastest(passSeconds);
    state.counters["pass_ms"] = fastest(passSeconds) * 1e3;
}

const char* const kKernels[] = {"Apply1dLUT",
                                "Apply2dLUT",
                                "Apply3dLUT",
                                "Apply3dLUTBuffers",
                                "CopyTexture/from_rgba16f",
                                "CopyTexture/to_rgba16f",
                                "CopyTextureToBuffer32bit",
                                "CopyTextureToBuffer16bit",
                                "Swizzle",
                                "ApplySaturation",
                                "ApplyHSLCurves",
                                "FullToLimitedConversion",
                                "LimitedToFullConversion",
                                "ApplyTransferFunction",
                                "ApplyExposure",
                                "Apply4x4Matrix",
                                "ApplyWhiteBalance",
                                "ApplyYRGBCurve",
                                "ApplyRGBCurves",
                                "ApplyColorWheels",
                                "ApplyLiftGammaGain",
                                "ApplyLevels",
                                "ResizeForHistogram",
                                "ApplyMiddleGreyFalseColor",
                                "ApplySkinToneFalseColor",
                                "ApplyTempFalseColor",
                                "ApplyTintFalseColor",
                                "ApplyColorManagementConversionFromFCP",
                                "ApplyColorManagementConversionToFCP",
                                "ApplyViewTransform"};

const bool registered = [] {
    for (const char* k : kKernels)
        benchmark::RegisterBenchmark(k, BM_Kernel, std::string(k))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(20);
    return true;
}();

}  // namespace
