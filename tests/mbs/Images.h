#pragma once
// Helpers that make small images with the writer for the reader's tests.
#include <functional>
#include <string>
#include <vector>

#include "TestSchema.h"
#include "mbs/io/MbsReader.h"
#include "mbswriter/MbsWriter.h"

namespace mbstest {

// An image of the test schema whose root is what `build` returns.
inline std::vector<uint8_t> image(const std::function<MbsDynamic(tools::MbsWriter&)>& build,
                                  const tools::FinishOptions& options = {}) {
  tools::MbsWriter writer(TestTypedefs::get());
  writer.header().setRoot(build(writer));
  return writer.finish(options);
}

inline MbsReader reader(bool storedTypes = false, bool eagerStrings = true) {
  return MbsReader(TestTypedefs::get(), storedTypes, eagerStrings);
}

// The message of the MbsError `action` throws, or "" when it throws nothing.
inline std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const MbsError& e) {
    return e.what();
  }
  return "";
}

}  // namespace mbstest
