#include "platform/log/StackTrace.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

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
    // Also reads the symbol tables of the C and C++ libraries, which every trace passes through.
    void prepare() {
        std::lock_guard lock(mutex_);
        if (prepared_) return;
        prepared_ = true;
        void* here = __builtin_return_address(0);
        named_.emplace(here, name(reinterpret_cast<Dwarf_Addr>(here)));
        for (void* inLibrary : {reinterpret_cast<void*>(&std::abort), reinterpret_cast<void*>(&std::terminate)})
            if (Dwfl_Module* module = dwfl_ ? dwfl_addrmodule(dwfl_, reinterpret_cast<Dwarf_Addr>(inLibrary)) : nullptr)
                symbolsOf(module);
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
        symbols_.clear();  // a module that is gone takes its tables with it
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
        const char* symbol = symbolsOf(module).nameAt(at);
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

    // Debug information is taken only from the module's own file (the game's, in a debug build).
    // Separate debug files (a system library's, installed for debuggers under /usr/lib/debug) are
    // not looked for, nor asked of a debuginfod server: inflating libc's took the first trace
    // about 80 ms, and asking libdw's standard finder loaded libdebuginfod with libcurl and some
    // thirty libraries more. Their frames are named from the library's own symbol table.
    static int ownDebugInfoOnly(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*, GElf_Word,
                                char**) {
        return -1;
    }

    // A module's symbol table sorted by address, read once: libdw's own lookup
    // (dwfl_module_addrname) scans the whole table for every address, about 2.5 million
    // instructions an address in the game's table.
    class ModuleSymbols {
    public:
        explicit ModuleSymbols(Dwfl_Module* module) {
            GElf_Addr bias = 0;
            Elf* elf = dwfl_module_getelf(module, &bias);
            // The full table where the file has one, else the dynamic one (a stripped library).
            if (!elf || !(readTable(elf, bias, SHT_SYMTAB) || readTable(elf, bias, SHT_DYNSYM))) readThroughLibdw(module);
            std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.start != b.start ? a.start < b.start : a.rank < b.rank;
            });
        }

        // The symbol that covers the address: of those starting at the nearest address at or
        // below it, a global one before a weak one before a local one; one with a size must
        // reach the address. nullptr when none does.
        const char* nameAt(GElf_Addr address) const {
            auto it = std::upper_bound(entries_.begin(), entries_.end(), address,
                                       [](GElf_Addr a, const Entry& e) { return a < e.start; });
            while (it != entries_.begin()) {
                --it;
                // The first of its address in the order above; a sized symbol that ends before
                // the address may still lie inside a larger one that starts earlier.
                const auto first = std::lower_bound(entries_.begin(), it, it->start,
                                                    [](const Entry& e, GElf_Addr a) { return e.start < a; });
                for (auto e = first; e <= it; ++e)
                    if (e->size == 0 || address < e->start + e->size) return e->name;
                it = first;
            }
            return nullptr;
        }

    private:
        // Return addresses lie in code: data symbols (vtables, type names, guards) and absolute
        // ones (symbol versions) name nothing a trace holds.
        void keep(const char* name, GElf_Addr address, const GElf_Sym& sym, GElf_Word section) {
            const int type = GELF_ST_TYPE(sym.st_info);
            if (!name || !*name || section == SHN_UNDEF || section == SHN_ABS ||
                (type != STT_FUNC && type != STT_GNU_IFUNC && type != STT_NOTYPE))
                return;
            entries_.push_back({address, sym.st_size, rank(GELF_ST_BIND(sym.st_info)), name});
        }

        // Reads the file's table of that type straight from its data (about 30 instructions a
        // symbol; libdw's dwfl_module_getsym_info takes about 270). False when it has none.
        bool readTable(Elf* elf, GElf_Addr bias, GElf_Word type) {
            for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
                GElf_Shdr header;
                if (!gelf_getshdr(scn, &header) || header.sh_type != type || header.sh_entsize == 0) continue;
                Elf_Data* data = elf_getdata(scn, nullptr);
                Elf_Scn* stringSection = elf_getscn(elf, header.sh_link);
                Elf_Data* strings = stringSection ? elf_getdata(stringSection, nullptr) : nullptr;
                if (!data || !strings || !strings->d_buf || strings->d_size == 0) return false;
                const char* text = static_cast<const char*>(strings->d_buf);
                const std::size_t count = data->d_size / header.sh_entsize;
                for (std::size_t i = 1; i < count; ++i) {
                    GElf_Sym sym;
                    if (!gelf_getsym(data, static_cast<int>(i), &sym)) continue;
                    const int symbolType = GELF_ST_TYPE(sym.st_info);
                    if (symbolType != STT_FUNC && symbolType != STT_GNU_IFUNC && symbolType != STT_NOTYPE) continue;
                    if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= SHN_LORESERVE) continue;
                    // The table ends in a terminating zero (libelf checks it); a name past it is none.
                    if (sym.st_name >= strings->d_size || text[strings->d_size - 1] != '\0') continue;
                    keep(text + sym.st_name, sym.st_value + bias, sym, sym.st_shndx);
                }
                return true;
            }
            return false;
        }

        void readThroughLibdw(Dwfl_Module* module) {
            const int count = dwfl_module_getsymtab(module);
            for (int i = 1; i < count; ++i) {
                GElf_Sym sym;
                GElf_Addr address = 0;
                GElf_Word section = 0;
                const char* name = dwfl_module_getsym_info(module, i, &sym, &address, &section, nullptr, nullptr);
                keep(name, address, sym, section);
            }
        }

        struct Entry {
            GElf_Addr start;
            GElf_Xword size;
            int rank;
            const char* name;  // in libdw's copy of the table, which lives as long as the session
        };
        static int rank(int binding) { return binding == STB_GLOBAL ? 0 : binding == STB_WEAK ? 1 : 2; }

        std::vector<Entry> entries_;
    };

    const ModuleSymbols& symbolsOf(Dwfl_Module* module) {
        auto it = symbols_.find(module);
        if (it == symbols_.end()) it = symbols_.emplace(module, ModuleSymbols(module)).first;
        return it->second;
    }

    std::mutex mutex_;
    char* debugInfoPath_ = nullptr;
    Dwfl_Callbacks callbacks_{dwfl_linux_proc_find_elf, ownDebugInfoOnly, nullptr, &debugInfoPath_};
    Dwfl* dwfl_ = nullptr;
    bool prepared_ = false;
    std::unordered_map<void*, std::string> named_;
    std::unordered_map<Dwfl_Module*, ModuleSymbols> symbols_;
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
