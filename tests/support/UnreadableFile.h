#pragma once
// Makes a file that the test's own thread cannot read, also when the tests run as root: the file
// loses every permission bit and, while a WithoutFileOverride is alive, the calling thread gives up
// the capabilities that let root read past permission bits (capabilities are per thread, so other
// threads and other tests are untouched).
//
//   engine::test::WithoutFileOverride noOverride;
//   ASSERT_TRUE(engine::test::makeUnreadable(path)) << "cannot make an unreadable file here";

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace engine::test {

class WithoutFileOverride {
public:
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~mask;
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (changed_) ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

// Takes every permission bit from the file; true when the calling thread can then no longer open
// it for reading.
inline bool makeUnreadable(const std::filesystem::path& file) {
    if (::chmod(file.c_str(), 0) != 0) return false;
    return !std::ifstream(file).is_open();
}

}  // namespace engine::test
