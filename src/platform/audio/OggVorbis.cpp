#include "platform/audio/OggVorbis.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// The header's static callback sets are unused here and would warn.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace platform::ogg {
namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

size_t memoryRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (m->size - m->pos) / size);
  if (items > 0) std::memcpy(out, m->data + m->pos, items * size);
  m->pos += items * size;
  return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = ogg_int64_t(m->pos);
  else if (whence == SEEK_END) base = ogg_int64_t(m->size);
  else if (whence != SEEK_SET) return -1;
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > ogg_int64_t(m->size)) return -1;
  m->pos = size_t(target);
  return 0;
}

long memoryTell(void* source) { return long(static_cast<MemorySource*>(source)->pos); }

size_t fileRead(void* out, size_t size, size_t count, void* file) {
  return std::fread(out, size, count, static_cast<FILE*>(file));
}
int fileSeek(void* file, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<FILE*>(file), off_t(offset), whence);
}
int fileClose(void* file) { return std::fclose(static_cast<FILE*>(file)); }
long fileTell(void* file) { return long(ftello(static_cast<FILE*>(file))); }

const char* openErrorText(int code) {
  switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    default: return "cannot open the Vorbis stream";
  }
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Whether a stream is opened with seeking. vorbisfile (1.3.7) opens a seekable stream by walking
// its chained links from the first to the last, and when the headers of a later link cannot be
// read, the walk gives up without freeing the headers and serial-number lists it had already read
// for the links before it: a damaged or hostile file leaks at every open. The walk looks past the
// first link only when it finds a page whose serial number the opening pages do not name, and it
// finds pages at any byte offset. A stream in which every page signature, wherever it stands, is
// followed by one and the same serial number never starts that walk. Any other stream (chained
// links, several interleaved streams, stray pages) is opened without seeking: it still decodes to
// its end, links and all, but has no known length and cannot seek.
class OggSerialScan {
 public:
  // Feeds the stream's next bytes, in order from its start.
  void feed(const uint8_t* data, size_t size) {
    if (!single_ || size == 0) return;
    // The bytes kept from the last call come first: a signature may start among them.
    const size_t kept = kept_.size();
    const size_t total = kept + size;
    auto byteAt = [&](size_t i) { return i < kept ? kept_[i] : data[i - kept]; };
    for (size_t at = 0; at + kHeaderToSerialEnd <= total && single_; ++at) {
      if (at >= kept) {
        // Past the kept bytes the signature's first byte is found quickly.
        const void* o = std::memchr(data + (at - kept), 'O', total - kHeaderToSerialEnd + 1 - at);
        if (!o) break;
        at = kept + size_t(static_cast<const uint8_t*>(o) - data);
      }
      if (byteAt(at) != 'O' || byteAt(at + 1) != 'g' || byteAt(at + 2) != 'g' || byteAt(at + 3) != 'S') continue;
      uint32_t serial = 0;
      for (size_t k = 0; k < 4; ++k) serial |= uint32_t(byteAt(at + 14 + k)) << (8 * k);
      if (!seen_) {
        seen_ = true;
        serial_ = serial;
      } else if (serial != serial_) {
        single_ = false;
      }
    }
    // The last bytes are kept: a signature starting there is checked once its serial number came.
    const size_t keep = std::min(total, kHeaderToSerialEnd - 1);
    std::vector<uint8_t> next(keep);
    for (size_t i = 0; i < keep; ++i) next[i] = byteAt(total - keep + i);
    kept_.swap(next);
  }
  bool singleSerial() const { return single_; }

 private:
  // A page header's bytes from its signature to the end of its serial number.
  static constexpr size_t kHeaderToSerialEnd = 18;
  std::vector<uint8_t> kept_;
  bool seen_ = false;
  uint32_t serial_ = 0;
  bool single_ = true;
};

bool seekableSource(std::span<const uint8_t> bytes) {
  OggSerialScan scan;
  scan.feed(bytes.data(), bytes.size());
  return scan.singleSerial();
}

// Reads the file once from its start; it is left at its start.
bool seekableSource(FILE* file) {
  OggSerialScan scan;
  std::vector<uint8_t> chunk(size_t(1) << 16);
  for (size_t got; scan.singleSerial() && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
    scan.feed(chunk.data(), got);
  const bool readFine = !std::ferror(file);
  std::rewind(file);
  return readFine && scan.singleSerial();
}

}  // namespace

struct Decoder::Impl {
  OggVorbis_File file{};
  bool open = false;
  MemorySource memory{};
  int link = -1;  // the logical stream the last read came from

  ~Impl() {
    if (open) ov_clear(&file);  // closes a FILE source through its callback
  }
};

Decoder::Decoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::openFile(const std::string& path, std::string* error) {
  // Opened close-on-exec, so that no child process the program starts inherits it.
  FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) {
    setError(error, "cannot open " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  const bool seekable = seekableSource(file);
  const ov_callbacks callbacks{fileRead, seekable ? fileSeek : nullptr, fileClose, fileTell};
  const int code = ov_open_callbacks(file, &impl->file, nullptr, 0, callbacks);
  if (code != 0) {
    std::fclose(file);  // not closed by vorbisfile when opening fails
    setError(error, path + ": " + openErrorText(code));
    return nullptr;
  }
  impl->open = true;
  std::unique_ptr<Decoder> decoder(new Decoder(std::move(impl)));
  if (!decoder->init(error)) return nullptr;
  return decoder;
}

std::unique_ptr<Decoder> Decoder::openMemory(std::span<const uint8_t> bytes, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->memory = MemorySource{bytes.data(), bytes.size(), 0};
  const ov_callbacks callbacks{memoryRead, seekableSource(bytes) ? memorySeek : nullptr, nullptr, memoryTell};
  const int code = ov_open_callbacks(&impl->memory, &impl->file, nullptr, 0, callbacks);
  if (code != 0) {
    setError(error, openErrorText(code));
    return nullptr;
  }
  impl->open = true;
  std::unique_ptr<Decoder> decoder(new Decoder(std::move(impl)));
  if (!decoder->init(error)) return nullptr;
  return decoder;
}

bool Decoder::init(std::string* error) {
  const vorbis_info* info = ov_info(&impl_->file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 384000) {
    setError(error, info ? "only mono and stereo sounds are played (" + std::to_string(info->channels) +
                               " channels)"
                         : "no stream information");
    return false;
  }
  format_.channels = info->channels;
  format_.rate = int32_t(info->rate);
  const ogg_int64_t total = ov_seekable(&impl_->file) ? ov_pcm_total(&impl_->file, -1) : OV_EINVAL;
  format_.frames = total >= 0 ? int64_t(total) : -1;
  return true;
}

int64_t Decoder::read(int16_t* out, int64_t maxFrames) {
  const int frameBytes = 2 * format_.channels;
  int64_t done = 0;
  while (done < maxFrames) {
    const int64_t wanted = std::min<int64_t>(maxFrames - done, 4096);
    int link = 0;
    const long got = ov_read(&impl_->file, reinterpret_cast<char*>(out + done * format_.channels),
                             int(wanted * frameBytes), 0, 2, 1, &link);
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    if (link != impl_->link) {
      // A chained stream may change its format from one link to the next; such a change ends
      // the sound, since its voice was set up for the first format.
      const vorbis_info* info = ov_info(&impl_->file, link);
      if (!info || info->channels != format_.channels || info->rate != format_.rate)
        return done > 0 ? done : -1;
      impl_->link = link;
    }
    done += got / frameBytes;
  }
  return done;
}

bool Decoder::seek(int64_t frame) {
  if (!ov_seekable(&impl_->file)) return false;
  return ov_pcm_seek(&impl_->file, ogg_int64_t(frame)) == 0;
}

std::optional<Pcm> decodeAll(std::span<const uint8_t> bytes, std::string* error) {
  auto decoder = Decoder::openMemory(bytes, error);
  if (!decoder) return std::nullopt;
  Pcm pcm;
  pcm.channels = decoder->format().channels;
  pcm.rate = decoder->format().rate;
  const size_t maxSamples = kMaxDecodedBytes / 2;
  // The length in the stream is only a hint: a damaged or hostile file may claim any length, so
  // the reservation is also bounded by what the bytes could plausibly hold.
  if (decoder->format().frames > 0)
    pcm.samples.reserve(std::min({size_t(decoder->format().frames) * size_t(pcm.channels), maxSamples,
                                  bytes.size() * 32}));
  constexpr int64_t kChunk = 4096;
  for (;;) {
    const size_t at = pcm.samples.size();
    if (at > maxSamples) {
      setError(error, "too long to be decoded whole");
      return std::nullopt;
    }
    pcm.samples.resize(at + size_t(kChunk * pcm.channels));
    const int64_t got = decoder->read(pcm.samples.data() + at, kChunk);
    pcm.samples.resize(at + size_t(std::max<int64_t>(got, 0) * pcm.channels));
    if (got < 0) {
      if (at == 0) {
        setError(error, "damaged Vorbis data");
        return std::nullopt;
      }
      break;  // keep what decoded before the damage
    }
    if (got == 0) break;
  }
  if (pcm.samples.size() > maxSamples) {
    setError(error, "too long to be decoded whole");
    return std::nullopt;
  }
  if (pcm.samples.empty()) {
    setError(error, "the stream holds no sound");
    return std::nullopt;
  }
  pcm.samples.shrink_to_fit();
  return pcm;
}

}  // namespace platform::ogg
