// A 256 MiB file download from a server on 127.0.0.1, through VoNetwork::FileGetRequest.
//
// Reports the throughput (bytes_per_second) and how far the process's peak resident memory
// (VmHWM) rose over the downloads ("peak_growth_MiB"). The download streams through one fixed
// buffer, so the growth stays far below the file's size (the goal: within 16 MiB). The peak is
// the whole process's, so run this benchmark alone, in a fresh process:
//   build/services-release/bench/http/http_download_bench

#include "platform/http/LoopbackServers.h"
#include "services/VoNetwork.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kFileSize = std::size_t{256} << 20;
constexpr std::size_t kPiece = std::size_t{1} << 20;  // what the server writes at a time

// The peak resident memory of this process so far, in KiB.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Serves kFileSize bytes of a repeating pattern from one 1 MiB piece, so the server itself holds
// no copy of the file.
class FileServer {
public:
    FileServer() : piece_(testing_http::patternBody(kPiece)) {
        server_.server().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         const std::size_t start = offset % kPiece;
                                         const std::size_t take = std::min(length, kPiece - start);
                                         return sink.write(piece_.data() + start, take);
                                     });
        });
        server_.start();
    }
    std::string url() const { return server_.url("/big"); }

private:
    const std::string piece_;
    testing_http::LoopbackServer server_;
};

void BM_FileGetRequest256MiB(benchmark::State& state) {
    FileServer server;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("http-download-bench-" + std::to_string(::getpid()) + ".bin");
    const std::string url = server.url();

    const long before = peakResidentKiB();
    for (auto _ : state) {
        const std::string result = VoUtils::VoNetwork::FileGetRequest(url, "", file.string());
        std::error_code error;
        if (result.empty() || std::filesystem::file_size(file, error) != kFileSize) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    const long after = peakResidentKiB();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);

    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    state.counters["peak_before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(after - before) / 1024.0;
}
BENCHMARK(BM_FileGetRequest256MiB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
