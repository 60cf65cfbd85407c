// Feeds arbitrary bytes to the Ogg Vorbis decoder as a whole sound: opening and decoding must never
// crash, hang, leak or allocate without bound; a stream that is not a sound of one or two channels
// is refused with an error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/OggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  (void)platform::ogg::decodeAll(std::span<const uint8_t>(data, size), &error);
  return 0;
}
