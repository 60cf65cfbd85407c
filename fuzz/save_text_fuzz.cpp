// Feeds arbitrary bytes to the save text reader, as a whole value and as a store's object. It must
// never crash, hang or allocate without bound; any fault is a SaveTextError. A text that reads
// writes (unless its written form is over the reader's length, as "d1e5" writes "d100000"), and
// writing settles: from the second writing on, reading and writing again changes nothing.
// (The first may still change: a number just under the largest double prints rounded past it and
// then reads as infinity.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "virelon/utils/SaveText.h"

using virelon::utils::SaveText;
using virelon::utils::SaveTextError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string written = SaveText::write(SaveText::read(SaveText::write(SaveText::read(text))));
    if (SaveText::write(SaveText::read(written)) != written) std::abort();
  } catch (const SaveTextError&) {
  }
  try {
    const std::string once = SaveText::writeObject(*SaveText::readObject(text));
    const std::string written = SaveText::writeObject(*SaveText::readObject(once));
    if (SaveText::writeObject(*SaveText::readObject(written)) != written) std::abort();
  } catch (const SaveTextError&) {
  }
  return 0;
}
