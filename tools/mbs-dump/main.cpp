// mbs-dump FILE: prints a data file's header and its root value as JSON.
// mbs-dump --hash: prints the schema tag the game's data files carry.
// Exit code 0 on success; 1 with the reader's message on standard error for an unreadable or
// corrupt file; 2 for a usage error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "mbs-dump/MbsJson.h"
#include "mbs/MbsError.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/mbs/Typedefs.h"

namespace {

int usage() {
  std::cerr << "usage: mbs-dump [--stored-types] FILE\n       mbs-dump --hash\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool storedTypes = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--hash") {
      const auto hash = static_cast<uint32_t>(virelon::io::mbs::Typedefs::get().getHash());
      std::printf("0x%08X (%d)\n", hash, static_cast<int32_t>(hash));
      return 0;
    }
    if (arg == "--stored-types") {
      storedTypes = true;
    } else if (path == nullptr && !arg.starts_with("--")) {
      path = argv[i];
    } else {
      return usage();
    }
  }
  if (path == nullptr) return usage();

  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "mbs-dump: can't open " << path << '\n';
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  try {
    mbs::MbsReader reader(virelon::io::mbs::Typedefs::get(), storedTypes, /*initStringList=*/true);
    reader.readData(std::move(bytes));
    // Written aside first, so a corrupt file prints its message and no half a document.
    std::ostringstream json;
    mbs::tools::writeImageJson(reader, json);
    std::cout << json.str();
  } catch (const mbs::MbsError& e) {
    std::cerr << "mbs-dump: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
