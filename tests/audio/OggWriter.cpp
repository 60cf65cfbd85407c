/*
 * Computes a quarter-amplitude sine tone as interleaved float samples and has the Vorbis encoder
 * turn it into Ogg bytes, which writeOgg puts in a file unchanged.
 */
#include "audio/OggWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>

#include "VorbisEncoder.h"

namespace testaudio {

std::vector<uint8_t> makeOgg(int64_t frames, int channels, int rate, int serial) {
  const double step = 2 * std::numbers::pi * 440.0 / rate;
  std::vector<float> samples;
  samples.reserve(size_t(frames) * size_t(channels));
  // Each frame repeats one sample for every channel, so stereo is the same tone on both sides.
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) samples.push_back(float(0.25 * std::sin(double(i) * step)));
  return vorbistool::encodeVorbis(samples, {.channels = channels, .rate = rate, .quality = 0.1f, .serial = serial, .encoderTag = {}});
}

void writeOgg(const std::filesystem::path& file, int64_t frames, int channels, int rate) {
  const auto bytes = makeOgg(frames, channels, rate);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace testaudio
