// Runs a fuzz target's entry point over files, without libFuzzer: the first argument names the
// target, every other one is a file or a folder of files (each file one input, in name order).
// This is how ./check replays the corpora and the crashes found so far with the normal compiler.
// A broken property aborts the process.
//
//   fuzz_replay json fuzz/corpus/json fuzz/crashes/json

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Each target's LLVMFuzzerTestOneInput is compiled as fuzzEntry_<target> (see CMakeLists.txt).
#define GAME_FUZZ_TARGET(name) extern "C" int fuzzEntry_##name(const std::uint8_t* data, std::size_t size);
#include "FuzzTargets.inc"
#undef GAME_FUZZ_TARGET

namespace {

struct Target {
    std::string_view name;
    int (*entry)(const std::uint8_t* data, std::size_t size);
};

const Target kTargets[] = {
#define GAME_FUZZ_TARGET(name) {#name, fuzzEntry_##name},
#include "FuzzTargets.inc"
#undef GAME_FUZZ_TARGET
};

int usage() {
    std::fprintf(stderr, "usage: fuzz_replay TARGET [FILE|FOLDER]...\ntargets:");
    for (const Target& t : kTargets) std::fprintf(stderr, " %.*s", static_cast<int>(t.name.size()), t.name.data());
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) return usage();
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (t.name == argv[1]) target = &t;
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz_replay: no target named \"%s\"\n", argv[1]);
        return usage();
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (fs::is_directory(arg)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::directory_iterator(arg))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::exists(arg)) {
            inputs.push_back(arg);
        }
    }
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), bytes.size());
        target->entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
