// Ogg Vorbis reading: exact lengths, formats, seeking, and refusal of what is not a sound.
#include <gtest/gtest.h>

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
