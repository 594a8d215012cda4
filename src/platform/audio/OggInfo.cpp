#include "platform/audio/OggInfo.h"

#include <array>
#include <cstring>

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

}  // namespace

std::optional<OggVorbisInfo> readOggVorbisInfo(std::string_view file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t size = file.size();
    OggVorbisInfo info;
    std::size_t at = 0;
    std::uint32_t serial = 0;
    std::uint32_t expectedSequence = 0;
    std::int64_t lastGranule = -1;
    bool ended = false;
    while (at < size) {
        if (ended || size - at < kPageHeader || std::memcmp(bytes + at, "OggS", 4) != 0 || bytes[at + 4] != 0) return std::nullopt;
        const unsigned char* page = bytes + at;
        const unsigned char type = page[5];
        const std::size_t segments = page[26];
        if (size - at < kPageHeader + segments) return std::nullopt;
        std::size_t body = 0;
        for (std::size_t k = 0; k < segments; ++k) body += page[kPageHeader + k];
        const std::size_t length = kPageHeader + segments + body;
        if (size - at < length) return std::nullopt;
        const bool first = at == 0;
        if (first != ((type & kFirst) != 0) || (first && (type & kContinued))) return std::nullopt;
        if (first) serial = le32(page + 14);
        if (le32(page + 14) != serial || le32(page + 18) != expectedSequence++) return std::nullopt;
        std::uint32_t crc = crcOver(0, page, 22);
        for (int k = 0; k < 4; ++k) crc = crcStep(crc, 0);  // the checksum's own field counts as zero
        crc = crcOver(crc, page + 26, length - 26);
        if (crc != le32(page + 22)) return std::nullopt;
        if (first) {
            // The identification header, alone on the first page: "\x01vorbis", version 0,
            // channels, rate, three bit rates, the block sizes and the framing bit.
            const unsigned char* packet = page + kPageHeader + segments;
            if (segments != 1 || body != 30 || std::memcmp(packet, "\x01vorbis", 7) != 0 || le32(packet + 7) != 0 ||
                (packet[29] & 1) == 0)
                return std::nullopt;
            info.channels = packet[11];
            info.sampleRate = static_cast<int>(le32(packet + 12));
        }
        const std::int64_t granule = le64(page + 6);
        if (granule != -1) lastGranule = granule;
        ended = (type & kLast) != 0;
        at += length;
    }
    if (!ended || lastGranule <= 0 || info.channels < 1 || info.sampleRate < 1) return std::nullopt;
    info.frames = lastGranule;
    return info;
}

}  // namespace engine
