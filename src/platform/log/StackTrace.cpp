#include "platform/log/StackTrace.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

constexpr int kMaxFrames = 64;

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Names addresses of this process through elfutils: the symbol tables of the executable and its
// libraries (no exported symbols needed) and their line tables where they have debug information.
// One session for the process, behind one lock: elfutils is not thread-safe.
class Symboliser {
public:
    static Symboliser& instance() {
        static Symboliser* s = new Symboliser();  // lives to the end: traces may be read at exit
        return *s;
    }

    // Reads the modules and names one address of this library, which reads its debug
    // information's index: the part of naming that is slow once (about 0.1 s for a debug build).
    void prepare() {
        std::lock_guard lock(mutex_);
        if (prepared_) return;
        prepared_ = true;
        void* here = __builtin_return_address(0);
        named_.emplace(here, name(reinterpret_cast<Dwarf_Addr>(here)));
    }

    // "  at function (file:line)\n" for a return address.
    std::string frame(void* returnAddress) {
        std::lock_guard lock(mutex_);
        if (auto it = named_.find(returnAddress); it != named_.end()) return it->second;
        std::string line = name(reinterpret_cast<Dwarf_Addr>(returnAddress));
        named_.emplace(returnAddress, line);
        return line;
    }

private:
    Symboliser() = default;

    Dwfl* session() {
        if (!dwfl_) {
            dwfl_ = dwfl_begin(&callbacks_);
            report();
        }
        return dwfl_;
    }
    // Reads the modules mapped now (again after a library was loaded since).
    void report() {
        if (!dwfl_) return;
        dwfl_report_begin(dwfl_);
        dwfl_linux_proc_report(dwfl_, getpid());
        dwfl_report_end(dwfl_, nullptr, nullptr);
    }

    std::string name(Dwarf_Addr returnAddress) {
        Dwfl* dwfl = session();
        if (!dwfl) return unknown(returnAddress);
        // The call lies just before the address it returns to.
        const Dwarf_Addr at = returnAddress - 1;
        Dwfl_Module* module = dwfl_addrmodule(dwfl, at);
        if (!module) {
            report();
            module = dwfl_addrmodule(dwfl, at);
        }
        if (!module) return unknown(returnAddress);
        const char* symbol = dwfl_module_addrname(module, at);
        std::string out = "  at " + (symbol ? demangled(symbol) : std::string("??"));
        int lineNumber = 0;
        const char* file = nullptr;
        if (Dwfl_Line* line = dwfl_module_getsrc(module, at))
            file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr);
        if (file) {
            out += " (" + std::string(file) + ":" + std::to_string(lineNumber) + ")";
        } else {
            Dwarf_Addr start = 0;
            const char* moduleName = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
            char offset[32];
            std::snprintf(offset, sizeof offset, "+0x%llx", static_cast<unsigned long long>(at - start));
            std::string base = moduleName ? moduleName : "?";
            if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
            out += " (" + base + offset + ")";
        }
        return out + "\n";
    }
    static std::string unknown(Dwarf_Addr address) {
        char text[48];
        std::snprintf(text, sizeof text, "  at ?? (0x%llx)\n", static_cast<unsigned long long>(address));
        return text;
    }

    std::mutex mutex_;
    char* debugInfoPath_ = nullptr;
    Dwfl_Callbacks callbacks_{dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &debugInfoPath_};
    Dwfl* dwfl_ = nullptr;
    bool prepared_ = false;
    std::unordered_map<void*, std::string> named_;
};

}  // namespace

struct StackTrace::Frames {
    std::array<void*, kMaxFrames> addresses{};
    int count = 0;
    std::once_flag named;
    std::string text;
};

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    auto frames = std::make_shared<Frames>();
    std::array<void*, kMaxFrames> all{};
    const int taken = backtrace(all.data(), kMaxFrames);
    const int first = std::min(taken, skip + 1);  // this call, then the ones asked to skip
    for (int i = first; i < taken; ++i) frames->addresses[static_cast<std::size_t>(frames->count++)] = all[static_cast<std::size_t>(i)];
    trace.frames_ = std::move(frames);
    return trace;
}

bool StackTrace::empty() const { return !frames_ || frames_->count == 0; }

const std::string& StackTrace::text() const {
    static const std::string none;
    if (!frames_) return none;
    Frames& f = *frames_;
    std::call_once(f.named, [&f] {
        Symboliser& s = Symboliser::instance();
        for (int i = 0; i < f.count; ++i) f.text += s.frame(f.addresses[static_cast<std::size_t>(i)]);
    });
    return f.text;
}

void prepareStackTraces() {
    std::thread([] { Symboliser::instance().prepare(); }).detach();
}

}  // namespace engine
