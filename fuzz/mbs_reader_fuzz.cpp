// Fuzz target of the data-file reader: an arbitrary image is read in every reader mode and
// everything reachable from its root is walked, as mbs-dump and the engine's value bridge do.
// Only the reader's own error may come out; anything else (a crash, a sanitizer report, another
// exception, a huge allocation, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

#include "core/Trace.h"
#include "mbs-dump/MbsJson.h"
#include "mbs/MbsError.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/MbsValue.h"
#include "virelon/io/mbs/Typedefs.h"

namespace {

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    core::setTraceEnabled(false);
    return true;
  }();
  (void)quiet;
  static NullBuffer nullBuffer;
  static std::ostream sink(&nullBuffer);

  const std::vector<uint8_t> bytes(data, data + size);
  for (int mode = 0; mode < 4; ++mode) {
    const bool storedTypes = (mode & 1) != 0;
    const bool eagerStrings = (mode & 2) != 0;
    mbs::MbsReader reader(virelon::io::mbs::Typedefs::get(), storedTypes, eagerStrings);
    (void)reader.canRead(std::span<const uint8_t>(bytes));
    try {
      reader.readData(bytes);
    } catch (const mbs::MbsError&) {
      continue;
    }
    try {
      mbs::tools::writeImageJson(reader, sink, {32, 20000});
    } catch (const mbs::MbsError&) {
    }
    try {
      (void)virelon::io::toValue(reader.getRoot());
    } catch (const mbs::MbsError&) {
    }
  }
  return 0;
}
