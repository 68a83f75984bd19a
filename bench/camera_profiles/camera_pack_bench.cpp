// Loading a camera pack with its two 4 x 64^3 LUTs (about 8 MiB): one forward pass over the file
// and a CRC-32 over the covered fields. Verifying it (what `huevista cameras` does for every
// installed pack) streams the LUTs through the checksum without keeping them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "camera_profiles/camera_pack_loader.h"
#include "tools/sample_data/pack_writer.h"
#include "tools/sample_data/sample_pack.h"
#include "tools/sample_data/sample_profiles.h"

namespace {

const std::string& pack_path() {
    static const std::string path = [] {
        const auto& profile = sampledata::sample_profiles().front();
        const std::string file = (std::filesystem::temp_directory_path() / "huevista-bench.pack").string();
        char err[1024];
        if (camerapack::write_pack_file(file, sampledata::make_sample_pack(profile), profile.manufacturer, profile.name,
                                        err) != 0)
            std::abort();
        return file;
    }();
    return path;
}

void LoadPack(benchmark::State& state) {
    const std::string& path = pack_path();
    camerapack::loader loader;
    for (auto _ : state) benchmark::DoNotOptimize(loader.load(path));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(LoadPack)->Unit(benchmark::kMillisecond);

void VerifyPack(benchmark::State& state) {
    const std::string& path = pack_path();
    camerapack::loader loader;
    for (auto _ : state) loader.verify(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(VerifyPack)->Unit(benchmark::kMillisecond);

void PackChecksum(benchmark::State& state) {
    const camerapack::pack pack = camerapack::loader().load(pack_path());
    for (auto _ : state) benchmark::DoNotOptimize(pack.checksum());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * pack.forward_lut().data.size() * 4));
}
BENCHMARK(PackChecksum)->Unit(benchmark::kMillisecond);

// A pack whose file announces a 256 MiB model name that is a hole in a sparse file: the time to
// read it into its field and checksum it, which a damaged or planted pack can demand for the cost
// of a few bytes on disk (the stored checksum is left 0, so each load ends refused).
const std::string& sparse_text_pack_path() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "huevista-bench-sparse.pack").string();
        const std::uint32_t size = 256u << 20;
        const std::uint32_t head[4] = {0, 0, size, static_cast<std::uint32_t>(camerapack::chunk_type::model)};
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr || std::fwrite(head, sizeof head, 1, out) != 1 || std::fclose(out) != 0) std::abort();
        std::filesystem::resize_file(file, sizeof head + size);
        return file;
    }();
    return path;
}

void LoadPackWithHugeSparseText(benchmark::State& state) {
    const std::string& path = sparse_text_pack_path();
    camerapack::loader loader;
    for (auto _ : state) {
        try {
            loader.verify(path);
        } catch (const std::runtime_error&) {}
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(LoadPackWithHugeSparseText)->Unit(benchmark::kMillisecond);

}  // namespace
