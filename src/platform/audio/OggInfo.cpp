#include "platform/audio/OggInfo.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Ogg's page checksum: CRC-32 with the polynomial 0x04c11db7, not reflected, starting at zero,
// eight bytes a step (tables[k] advances a byte's effect by k more bytes).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const CrcTables& crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[0][i] = r;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

std::uint32_t crcStep(std::uint32_t crc, unsigned char byte) { return (crc << 8) ^ crcTables()[0][((crc >> 24) ^ byte) & 0xff]; }

std::uint32_t crcOver(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    const CrcTables& t = crcTables();
    while (n >= 8) {
        const std::uint32_t c = crc ^ (static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                       static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
        crc = t[7][c >> 24] ^ t[6][(c >> 16) & 0xff] ^ t[5][(c >> 8) & 0xff] ^ t[4][c & 0xff] ^ t[3][p[4]] ^ t[2][p[5]] ^
              t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) crc = crcStep(crc, *p++);
    return crc;
}

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

std::int64_t le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
    return static_cast<std::int64_t>(v);
}

constexpr std::size_t kPageHeader = 27;
constexpr unsigned char kContinued = 0x01, kFirst = 0x02, kLast = 0x04;

// Checks the pages one after the other, as they come.
class PageWalker {
public:
    // The page's whole length once its header and segment table are in `available` bytes, 0 while
    // more are needed, -1 when these bytes cannot begin a page.
    static std::ptrdiff_t pageLength(const unsigned char* p, std::size_t available) {
        if (available < kPageHeader) return available >= 4 && std::memcmp(p, "OggS", 4) != 0 ? -1 : 0;
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return -1;
        const std::size_t segments = p[26];
        if (available < kPageHeader + segments) return 0;
        std::size_t body = 0;
        for (std::size_t k = 0; k < segments; ++k) body += p[kPageHeader + k];
        return static_cast<std::ptrdiff_t>(kPageHeader + segments + body);
    }

    // One whole page; false when the file cannot be whole.
    bool page(const unsigned char* page, std::size_t length) {
        if (ended_) return false;  // something after the end
        const unsigned char type = page[5];
        const std::size_t segments = page[26];
        const bool first = pages_++ == 0;
        if (first != ((type & kFirst) != 0) || (first && (type & kContinued))) return false;
        if (first) serial_ = le32(page + 14);
        if (le32(page + 14) != serial_ || le32(page + 18) != expectedSequence_++) return false;
        std::uint32_t crc = crcOver(0, page, 22);
        for (int k = 0; k < 4; ++k) crc = crcStep(crc, 0);  // the checksum's own field counts as zero
        crc = crcOver(crc, page + 26, length - 26);
        if (crc != le32(page + 22)) return false;
        if (first) {
            // The identification header, alone on the first page: "\x01vorbis", version 0,
            // channels, rate, three bit rates, the block sizes and the framing bit.
            const unsigned char* packet = page + kPageHeader + segments;
            if (segments != 1 || length - kPageHeader - segments != 30 || std::memcmp(packet, "\x01vorbis", 7) != 0 ||
                le32(packet + 7) != 0 || (packet[29] & 1) == 0)
                return false;
            info_.channels = packet[11];
            info_.sampleRate = static_cast<int>(le32(packet + 12));
        }
        const std::int64_t granule = le64(page + 6);
        if (granule != -1) lastGranule_ = granule;
        ended_ = (type & kLast) != 0;
        return true;
    }

    std::optional<OggVorbisInfo> result() const {
        if (!ended_ || lastGranule_ <= 0 || info_.channels < 1 || info_.sampleRate < 1) return std::nullopt;
        OggVorbisInfo info = info_;
        info.frames = lastGranule_;
        return info;
    }

private:
    OggVorbisInfo info_;
    std::size_t pages_ = 0;
    std::uint32_t serial_ = 0;
    std::uint32_t expectedSequence_ = 0;
    std::int64_t lastGranule_ = -1;
    bool ended_ = false;
};

}  // namespace

std::optional<OggVorbisInfo> readOggVorbisInfo(std::string_view file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    PageWalker walker;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::ptrdiff_t length = PageWalker::pageLength(bytes + at, file.size() - at);
        if (length <= 0 || static_cast<std::size_t>(length) > file.size() - at) return std::nullopt;
        if (!walker.page(bytes + at, static_cast<std::size_t>(length))) return std::nullopt;
        at += static_cast<std::size_t>(length);
    }
    return walker.result();
}

std::optional<OggVorbisInfo> readOggVorbisFileInfo(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    // A page is at most 65,307 bytes: a buffer of two holds one whole wherever it starts.
    constexpr std::size_t kBuffer = 2 * 65536;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBuffer]);
    std::size_t start = 0, end = 0;
    bool atEnd = false;
    PageWalker walker;
    for (;;) {
        std::ptrdiff_t length = PageWalker::pageLength(buffer.get() + start, end - start);
        while ((length == 0 || (length > 0 && static_cast<std::size_t>(length) > end - start)) && !atEnd) {
            std::memmove(buffer.get(), buffer.get() + start, end - start);
            end -= start;
            start = 0;
            const std::size_t got = std::fread(buffer.get() + end, 1, kBuffer - end, file);
            end += got;
            if (got == 0) atEnd = true;
            length = PageWalker::pageLength(buffer.get(), end);
        }
        if (start == end && atEnd) return walker.result();
        if (length <= 0 || static_cast<std::size_t>(length) > end - start) return std::nullopt;  // not a page, or cut
        if (!walker.page(buffer.get() + start, static_cast<std::size_t>(length))) return std::nullopt;
        start += static_cast<std::size_t>(length);
    }
}

}  // namespace engine
