#pragma once
// The part of libsndfile's interface that the clip reader, the clip loader and the capture use,
// for the browser build, where the sounds are decoded by stb_vorbis (VorbisSoundFile.cpp) and
// libsndfile with its codecs is not linked. Reads Ogg Vorbis files; opening for writing fails,
// naming why (the browser build writes no capture file).

#include <cstdint>

using sf_count_t = std::int64_t;
inline constexpr sf_count_t SF_COUNT_MAX = INT64_MAX;

struct SNDFILE;

struct SF_INFO {
    sf_count_t frames = 0;
    int samplerate = 0;
    int channels = 0;
    int format = 0;
    int sections = 0;
    int seekable = 0;
};

enum { SFM_READ = 0x10, SFM_WRITE = 0x20 };
enum { SF_FORMAT_WAV = 0x010000, SF_FORMAT_FLOAT = 0x0006, SF_FORMAT_OGG = 0x200000, SF_FORMAT_VORBIS = 0x0060 };
enum { SF_ERR_NO_ERROR = 0, SF_ERR_UNRECOGNISED_FORMAT = 1, SF_ERR_SYSTEM = 2, SF_ERR_MALFORMED_FILE = 3 };
enum { SFC_GET_LOG_INFO = 0x1001, SFC_SET_UPDATE_HEADER_AUTO = 0x1051 };
enum { SF_FALSE = 0, SF_TRUE = 1 };

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
int sf_close(SNDFILE* file);
sf_count_t sf_readf_float(SNDFILE* file, float* out, sf_count_t frames);
sf_count_t sf_writef_float(SNDFILE* file, const float* in, sf_count_t frames);
sf_count_t sf_seek(SNDFILE* file, sf_count_t frame, int whence);
int sf_error(SNDFILE* file);
// The last failure of `file`, or of the last sf_open when `file` is null.
const char* sf_strerror(SNDFILE* file);
// SFC_GET_LOG_INFO writes an empty log (stb_vorbis keeps none); every other command does nothing.
int sf_command(SNDFILE* file, int command, void* data, int size);
