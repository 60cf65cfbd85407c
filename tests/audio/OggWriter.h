#pragma once
// Writes small Ogg Vorbis sounds at test time (a sine tone), so that the audio tests need no
// committed sound files.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testaudio {

// `frames` frames of a 440 Hz tone at `rate`, mono or stereo, as one logical stream.
std::vector<uint8_t> makeOgg(int64_t frames, int channels = 1, int rate = 44100, int serial = 12345);
// The same, written to a file.
void writeOgg(const std::filesystem::path& file, int64_t frames, int channels = 1, int rate = 44100);

}  // namespace testaudio
