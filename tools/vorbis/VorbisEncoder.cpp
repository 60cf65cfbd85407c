/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream held in memory. The three
 * header packets go out first, then PCM passes in chunks through analysis and bitrate management
 * into packets, which the Ogg stream gathers into pages appended to the result. A zero-length
 * write marks the end and drains what the encoder still holds.
 */
#include "VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace vorbistool {
namespace {

// Copies at once, because the page points into buffers owned by the stream that later calls may
// reuse.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, const VorbisSettings& settings) {
  const int channels = settings.channels;
  if (channels < 1) throw std::runtime_error("a sound needs at least one channel");
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, settings.rate, settings.quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("cannot set up the Vorbis encoder");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  if (!settings.encoderTag.empty()) vorbis_comment_add_tag(&comment, "ENCODER", settings.encoderTag.c_str());
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, settings.serial);

  std::vector<uint8_t> out;
  ogg_packet id, meta, books;
  vorbis_analysis_headerout(&dsp, &comment, &id, &meta, &books);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &meta);
  ogg_stream_packetin(&stream, &books);
  // Flushing forces out a part-filled page, so audio starts on a fresh page as Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

  // An incomplete last frame is dropped: 5 samples in 2 channels give 2 frames.
  const size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0 and signals the end.
    const size_t n = std::min<size_t>(frames - done, 1024);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
      vorbis_analysis_wrote(&dsp, int(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          appendPage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // Ends the loop even if no end-of-stream page was seen.
    if (n == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
      ended = true;
    }
  }

  // Tears down in reverse order, since the block uses the DSP state and that uses info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace vorbistool
