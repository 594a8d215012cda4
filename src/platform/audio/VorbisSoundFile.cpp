// Ogg Vorbis files read through libsndfile's interface (browser/sndfile.h) with stb_vorbis, for
// the browser build: one small decoder instead of libsndfile, libogg, libvorbis and FLAC.
#include "browser/sndfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

// Callers hold only a pointer to this type, since the header declares it without its members. Once
// set, `error` and `message` stay until the handle is closed: no later read or seek that succeeds
// clears them.
struct SNDFILE {
    stb_vorbis* vorbis = nullptr;
    int channels = 0;
    sf_count_t frames = 0;
    int error = SF_ERR_NO_ERROR;
    std::string message;
};

namespace {

// A failed open returns no handle to keep the reason in, so it waits here, one text per thread:
// sf_strerror(nullptr) must be called on the thread whose sf_open failed. A later successful open
// leaves the old text in place.
thread_local std::string openFailure;

const char* vorbisError(int code) {
    switch (code) {
        case VORBIS_file_open_failure: return "System error : No such file or directory.";
        case VORBIS_outofmem: return "System error : out of memory.";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page: return "Format not recognised (not an Ogg Vorbis file).";
        default: return "Malformed Ogg Vorbis file.";
    }
}

}  // namespace

// `info` is written only on success and must not be null then. The caller owns the returned handle
// and gives it back through sf_close.
SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    if (mode != SFM_READ) {
        openFailure = "Writing sound files is not available in the browser build.";
        return nullptr;
    }
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_filename(path, &error, nullptr);
    if (!vorbis) {
        openFailure = vorbisError(error);
        return nullptr;
    }
    const stb_vorbis_info about = stb_vorbis_get_info(vorbis);
    auto* file = new SNDFILE;
    file->vorbis = vorbis;
    file->channels = about.channels;
    const unsigned int length = stb_vorbis_stream_length_in_samples(vorbis);
    // stb_vorbis gives 0 when it cannot tell the length, so the largest count then stands for
    // unknown rather than for a real size.
    file->frames = length == 0 ? SF_COUNT_MAX : static_cast<sf_count_t>(length);
    *info = SF_INFO{};
    info->frames = file->frames;
    info->samplerate = static_cast<int>(about.sample_rate);
    info->channels = about.channels;
    info->format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    info->seekable = 1;
    return file;
}

int sf_close(SNDFILE* file) {
    if (!file) return 0;
    stb_vorbis_close(file->vorbis);
    delete file;
    return 0;
}

// Returns whole frames, fewer than asked at the end of the stream or on damage; sf_error tells the
// two apart.
sf_count_t sf_readf_float(SNDFILE* file, float* out, sf_count_t frames) {
    if (!file || frames <= 0) return 0;
    sf_count_t done = 0;
    while (done < frames) {
        // The decoder takes an int count of floats, not frames, so long reads go in pieces:
        // 3,000,000 stereo frames become 1,048,576 twice, then 902,848, the first piece passed as
        // 2,097,152 floats.
        const sf_count_t ask = std::min<sf_count_t>(frames - done, 1 << 20);
        const int got = stb_vorbis_get_samples_float_interleaved(file->vorbis, file->channels, out + done * file->channels,
                                                                 static_cast<int>(ask * file->channels));
        if (got <= 0) break;
        done += got;
    }
    if (done < frames) {
        // stb_vorbis forgets its error once asked, so it is copied to the handle here.
        const int error = stb_vorbis_get_error(file->vorbis);
        if (error != VORBIS__no_error) {
            file->error = SF_ERR_MALFORMED_FILE;
            file->message = vorbisError(error);
        }
    }
    return done;
}

sf_count_t sf_writef_float(SNDFILE*, const float*, sf_count_t) { return 0; }

sf_count_t sf_seek(SNDFILE* file, sf_count_t frame, int whence) {
    // A frame equal to the length is accepted and means the end. A request refused here leaves the
    // handle's error as it was.
    if (!file || whence != SEEK_SET || frame < 0 || frame > file->frames) return -1;
    if (!stb_vorbis_seek(file->vorbis, static_cast<unsigned int>(frame))) {
        file->error = SF_ERR_MALFORMED_FILE;
        file->message = "Seek failed in the Ogg Vorbis stream.";
        return -1;
    }
    return frame;
}

int sf_error(SNDFILE* file) { return file ? file->error : SF_ERR_NO_ERROR; }

// The text belongs to the handle or to the thread, so copy it before closing the file or opening
// another.
const char* sf_strerror(SNDFILE* file) {
    if (!file) return openFailure.c_str();
    return file->error == SF_ERR_NO_ERROR ? "No Error." : file->message.c_str();
}

int sf_command(SNDFILE*, int command, void* data, int size) {
    if (command == SFC_GET_LOG_INFO && data && size > 0) static_cast<char*>(data)[0] = '\0';
    return 0;
}
