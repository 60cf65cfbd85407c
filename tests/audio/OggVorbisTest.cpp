// Ogg Vorbis reading: exact lengths, formats, seeking, chained streams, and refusal of what is not
// a sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/OggWriter.h"
#include "platform/audio/OggVorbis.h"

namespace ogg = platform::ogg;

TEST(OggVorbis, DecodesEveryFrameOfMonoAndStereo) {
  for (const auto& [frames, channels, rate] : {std::tuple{4410, 1, 44100}, {12000, 2, 48000}, {1, 1, 8000}}) {
    SCOPED_TRACE(channels);
    const auto bytes = testaudio::makeOgg(frames, channels, rate);
    const auto pcm = ogg::decodeAll(bytes);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, channels);
    EXPECT_EQ(pcm->rate, rate);
    EXPECT_EQ(pcm->frames(), frames);
    EXPECT_EQ(ogg::Decoder::openMemory(bytes)->format().frames, frames);
  }
}

TEST(OggVorbis, RefusesWhatIsNotASound) {
  const auto good = testaudio::makeOgg(4410);
  const std::vector<uint8_t> cases[] = {
      {},                                                       // nothing
      {'O', 'g', 'g', 'S', 0, 1, 2, 3},                         // a page signature and no page
      std::vector<uint8_t>(good.begin(), good.begin() + 40),    // cut inside the headers
      std::vector<uint8_t>(1000, 0x55),                         // noise
  };
  for (const auto& bytes : cases) {
    std::string error;
    EXPECT_FALSE(ogg::decodeAll(bytes, &error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_EQ(ogg::Decoder::openFile("/nonexistent/sound.ogg", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/sound.ogg"), std::string::npos);
}

TEST(OggVorbis, SeeksToAFrameAndReadsOnToTheEnd) {
  const auto bytes = testaudio::makeOgg(20000);
  auto decoder = ogg::Decoder::openMemory(bytes);
  ASSERT_TRUE(decoder);
  ASSERT_TRUE(decoder->seek(15000));
  std::vector<int16_t> out(8192);
  int64_t total = 0;
  for (int64_t n; (n = decoder->read(out.data(), 4096)) > 0;) total += n;
  EXPECT_EQ(total, 5000);
  EXPECT_TRUE(decoder->seek(0));
  EXPECT_EQ(decoder->read(out.data(), 100), 100);
}

// Chained streams (one logical stream after another) decode link after link without seeking.
// A chain whose last link breaks off after its first header page made the library's seekable open
// fail and lose the headers it had read for the links before (a leak the sanitizer build reports);
// it now decodes the links that are whole, from memory and from a file.
TEST(OggVorbis, ChainedStreamsDecodeLinkAfterLinkEvenWhenALaterLinkIsCutOff) {
  const auto first = testaudio::makeOgg(4410, 1, 44100, 1);
  const auto second = testaudio::makeOgg(3000, 1, 44100, 2);
  const auto third = testaudio::makeOgg(2000, 1, 44100, 3);
  const size_t firstPage = 27 + third[26] + third[27];  // the identification header's page: one segment
  std::vector<uint8_t> whole = first, cut = first;
  whole.insert(whole.end(), second.begin(), second.end());
  cut.insert(cut.end(), second.begin(), second.end());
  cut.insert(cut.end(), third.begin(), third.begin() + std::ptrdiff_t(firstPage));

  const auto file = std::filesystem::temp_directory_path() / ("ogg-chain-" + std::to_string(getpid()) + ".ogg");
  for (const auto* bytes : {&whole, &cut}) {
    SCOPED_TRACE(bytes == &whole ? "whole" : "cut");
    const auto pcm = ogg::decodeAll(*bytes);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frames(), 7410);
    auto decoder = ogg::Decoder::openMemory(*bytes);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->format().frames, -1);
    EXPECT_FALSE(decoder->seek(100));

    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    auto fromFile = ogg::Decoder::openFile(file.string());
    ASSERT_TRUE(fromFile);
    std::vector<int16_t> out(4096);
    int64_t total = 0;
    for (int64_t n; (n = fromFile->read(out.data(), 4096)) > 0;) total += n;
    EXPECT_EQ(total, 7410);
  }
  std::filesystem::remove(file);
}
