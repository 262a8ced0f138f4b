// The first-run download's two heavy steps: a pinned file fetched over loopback HTTP (hashed and
// written as it arrives, so resident memory must not grow with the file) and an archive of many
// small files unpacked.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/extract_archive.hpp"
#include "bench_support.hpp"
#include "dependencies/download_file.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/archive_builder.hpp"
#include "support/fake_http_server.hpp"
#include "support/sha256_hex.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace vh;

constexpr std::int64_t kMiB = 1024 * 1024;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
std::int64_t status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    }
    return 0;
}

// Starts the peak resident size afresh from the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string pseudo_random_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (std::size_t j = 0; j < 8 && i + j < size; ++j) {
            bytes[i + j] = static_cast<char>(state >> (8 * j));
        }
    }
    return bytes;
}

// download_file of range(0) MiB; the counter rss_growth_mib is the largest rise of the peak
// resident size over one download.
void BM_DownloadFile(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0) * kMiB);
    test::FakeHttpServer server;
    dependencies::ManifestEntry source;
    {
        std::string body = pseudo_random_bytes(size);
        source = {server.base_url() + "/blob", test::sha256_hex(body), size};
        server.respond_at("/blob", {.status = 200, .body = std::move(body),
                                    .content_type = "application/octet-stream"});
    }
    platform::CurlHttpClient http;
    const test::TempDir dir;
    const auto destination = dir / "blob";
    std::int64_t worst_growth_kib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(destination);
        const std::int64_t before = status_kib("VmRSS");
        reset_peak();
        state.ResumeTiming();

        const auto done = dependencies::download_file(http, source, destination);

        state.PauseTiming();
        if (!done) state.SkipWithError(done.error().c_str());
        worst_growth_kib = std::max(worst_growth_kib, status_kib("VmHWM") - before);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["rss_growth_mib"] = static_cast<double>(worst_growth_kib) / 1024.0;
}

// unpack_archive, as the first-run download calls it, of a tar.gz holding range(0) files of
// 1 KiB in 50 folders.
void BM_ExtractArchive(benchmark::State& state) {
    const auto files = static_cast<std::size_t>(state.range(0));
    std::vector<test::ArchiveEntry> items;
    for (std::size_t i = 0; i < files; ++i) {
        items.push_back({.name = "pack/dir" + std::to_string(i % 50) + "/file" + std::to_string(i),
                         .data = std::string(1024, static_cast<char>('a' + i % 26))});
    }
    const test::TempDir dir;
    const auto packed =
        dir.write("pack.tar.gz", test::build_archive(items, test::ArchiveFormat::TarGz));
    const auto out = dir / "out";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();

        const auto failure =
            archive::unpack_archive(packed, out, archive::ExtractOptions{.permission_mask = 0700});
        if (failure) state.SkipWithError(failure->text().c_str());
    }
    state.counters["files"] = static_cast<double>(files);
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* download = benchmark::RegisterBenchmark("BM_DownloadFile", BM_DownloadFile);
        for (const auto mib : vh::bench::sizes(4, 256)) download->Arg(mib);
        // The target is on the wall-clock rate: the network, the disk and the hash together.
        download->UseRealTime();
        vh::bench::report_median(download);
        auto* extract = benchmark::RegisterBenchmark("BM_ExtractArchive", BM_ExtractArchive);
        for (const auto count : vh::bench::sizes(500, 5000)) extract->Arg(count);
        extract->UseRealTime();
        vh::bench::report_median(extract);
    });
}
