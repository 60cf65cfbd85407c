// Feeds arbitrary bytes to the save store as the file of a store, read through the game's save
// text codec. Opening it must never crash, hang or allocate without bound: an unreadable file is
// set aside and the store starts empty; a store that opens can be written and read back.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Trace.h"
#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveText.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = fs::temp_directory_path() / ("vosk-store-fuzz-" + std::to_string(::getpid()));
  core::setTraceEnabled(false);
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  std::ofstream(folder / "mySave.sol", std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  const auto codec = std::make_shared<virelon::utils::SaveTextCodec>();
  {
    platform::SharedObjectStore store(folder, codec);
    auto save = store.getLocal("mySave");
    save->data().set("fuzz", core::Value(1));
    if (save->flush() != platform::FlushStatus::FLUSHED) std::abort();
  }
  platform::SharedObjectStore again(folder, codec);
  if (!again.getLocal("mySave")->data().contains("fuzz")) std::abort();
  fs::remove_all(folder, ec);
  return 0;
}
