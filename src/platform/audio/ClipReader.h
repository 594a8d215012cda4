#pragma once
// Reads a sound file as the mixer's own format, 48 kHz stereo floats, from any frame on: the one
// decoder behind a clip decoded whole and a clip streamed as it plays, so both give the same
// samples. Another rate is resampled by linear interpolation, mono is doubled. Samples that are
// not numbers (a float file's NaN or infinity) read as silence, the rest within 8x full scale.
//
//   engine::ClipReader reader(path);              // throws engine::Exception naming the file
//   reader.seek(48000);                           // one second in
//   std::int64_t got = reader.read(out, 4096);    // fewer than asked: the end, or damage
//   if (!reader.failure().empty()) ...            // damage: what went wrong, and where
//
// One thread at a time; the reader keeps the file open while it lives.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ClipReader {
public:
    struct Header {
        int rate = 0;
        int channels = 0;
        std::int64_t fileFrames = 0;  // in the file's own rate
    };
    // Length in 48 kHz frames of a file of `fileFrames` frames at `rate`.
    static std::int64_t framesAt48k(std::int64_t fileFrames, int rate);

    explicit ClipReader(const std::string& path);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    const Header& header() const { return header_; }
    // Length in 48 kHz frames, as the header tells it.
    std::int64_t frames() const { return frames_; }
    // The next frame read() gives.
    std::int64_t position() const { return position_; }

    // Moves to a 48 kHz frame (clamped to the length); false when the file cannot seek there,
    // which failure() then tells.
    bool seek(std::int64_t frame);
    // Reads up to `frames` frames, interleaved stereo, into `out`. Fewer than asked means the end
    // of the sound, or damage: failure() says which. Once damaged, reads give nothing.
    std::int64_t read(float* out, std::int64_t frames);
    // Empty while the file reads well; otherwise one line about the damage (no file name).
    const std::string& failure() const { return failure_; }

private:
    std::int64_t readSource(std::int64_t frames);  // into source_, from the file's position
    std::int64_t readDirect(float* out, std::int64_t frames);
    std::int64_t readResampled(float* out, std::int64_t frames);
    void fail(const std::string& what);

    void* file_ = nullptr;  // SNDFILE*
    Header header_;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    std::string failure_;
    std::vector<float> chunk_;  // the file's own frames, as read
    // Resampling: the file's frames from sourceStart_ on, stereo, and where they end when known.
    std::vector<float> source_;
    std::int64_t sourceStart_ = 0;
    std::int64_t sourceEnd_ = -1;
};

}  // namespace engine
