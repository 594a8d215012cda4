#pragma once
// Loudness of 48 kHz stereo audio as broadcasters measure it (ITU-R BS.1770: K-weighting,
// 400 ms blocks overlapping by 75 %, absolute gate at -70 LUFS, relative gate 10 LU below), and
// its sample peak.

#include <vector>

namespace audiogen {

double integratedLoudness(const std::vector<float>& interleavedStereo);  // LUFS
double peakDb(const std::vector<float>& interleavedStereo);              // dBFS

}  // namespace audiogen
