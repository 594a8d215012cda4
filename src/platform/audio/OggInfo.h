#pragma once
// The format and length of an Ogg Vorbis file read from its pages alone, without setting up a
// decoder (libvorbis builds its decoding tables for every file it opens, about 3 million
// instructions a file, which opening a clip does not need: only its length and format).
//
//   if (auto info = engine::readOggVorbisFileInfo(path)) use(info->frames, info->channels, info->sampleRate);
//
// Only a file that is whole by every check gives an answer: one logical Vorbis stream, every page
// where the one before ends, each with its checksum, numbered in order, the first holding the
// identification header, the last marked as the end, nothing after it. Anything else (another
// format, a cut or a hole, several streams) gives none, and the caller opens the file with the
// full reader, which says what is wrong. The length is the last page's granule position, as
// libsndfile has it for a stream that starts at zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct OggVorbisInfo {
    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
};

// From the file's bytes, or from the file itself (read a page at a time through a small buffer).
std::optional<OggVorbisInfo> readOggVorbisInfo(std::string_view file);
std::optional<OggVorbisInfo> readOggVorbisFileInfo(const std::string& path);

}  // namespace engine
