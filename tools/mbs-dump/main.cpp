// mbs-dump FILE: prints a data file's header and its root value as JSON.
// mbs-dump --scn FILE: prints a scene's tile file (scene-N.scn) as JSON: per tile layer its id
// and its runs of cells [autotile, tileset id, tile id, count], row by row.
// mbs-dump --hash: prints the schema tag the game's data files carry.
// A file is read whole only up to the bound the game reads its files with (a longer one is refused
// with its size, unread). Exit code 0 on success; 1 with the reader's message on standard error
// for an unreadable, empty or corrupt file; 2 for a usage error. --help prints the usage.
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Files.h"
#include "mbs-dump/MbsJson.h"
#include "mbs/MbsError.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/mbs/Typedefs.h"

namespace {

constexpr const char* kUsage =
    "usage: mbs-dump [--stored-types] FILE\n"
    "       mbs-dump --scn FILE\n"
    "       mbs-dump --hash\n"
    "  FILE            a packed data file (.mbs), printed as JSON on standard output\n"
    "  --stored-types  FILE's values carry their types (as the fuzz seeds' stored-type images do)\n"
    "  --scn           FILE is a scene's tile file (scene-N.scn)\n"
    "  --hash          prints the schema tag the game's data files carry\n";

// A wrong call: the usage on standard error, exit code 2.
int usage() {
  std::cerr << kUsage;
  return 2;
}

int32_t bigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + size_t(i)];
  return bytes == 2 ? int32_t(int16_t(uint16_t(v))) : int32_t(v);
}

// The file holds no layer count: it is the one for which the length table and the sections it
// announces fill the file exactly. None when no count does.
std::optional<size_t> tileLayerCount(const std::vector<uint8_t>& b) {
  if (b.empty()) return 0;
  int64_t total = 0;
  for (size_t n = 1; 4 * n <= b.size(); ++n) {
    const int32_t length = bigEndian(b, 4 * (n - 1), 4);
    if (length < 8 || (length - 8) % 8 != 0) break;
    total += length;
    if (int64_t(4 * n) + total == int64_t(b.size())) return n;
  }
  return std::nullopt;
}

int dumpTileFile(const char* path, const std::vector<uint8_t>& b) {
  const std::optional<size_t> layers = tileLayerCount(b);
  if (!layers) {
    std::cerr << "mbs-dump: " << path << ": not a scene tile file (its layer lengths do not add up to its size)\n";
    return 1;
  }
  const size_t count = *layers;
  std::ostringstream json;
  json << "{\"layers\":[";
  size_t at = 4 * count;
  for (size_t i = 0; i < count; ++i) {
    const int32_t length = bigEndian(b, 4 * i, 4);
    json << (i ? "," : "") << "{\"id\":" << bigEndian(b, at, 4) << ",\"runs\":[";
    for (int32_t r = 0; r < (length - 8) / 8; ++r) {
      const size_t p = at + 8 + size_t(r) * 8;
      json << (r ? "," : "") << '[' << bigEndian(b, p, 2) << ',' << bigEndian(b, p + 2, 2) << ','
           << bigEndian(b, p + 4, 2) << ',' << bigEndian(b, p + 6, 2) << ']';
    }
    json << "]}";
    at += size_t(length);
  }
  json << "]}\n";
  std::cout << json.str();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool storedTypes = false, tileFile = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--hash") {
      const auto hash = static_cast<uint32_t>(virelon::io::mbs::Typedefs::get().getHash());
      std::printf("0x%08X (%d)\n", hash, static_cast<int32_t>(hash));
      return 0;
    }
    if (arg == "--stored-types") {
      storedTypes = true;
    } else if (arg == "--scn") {
      tileFile = true;
    } else if (path == nullptr && !arg.starts_with("--")) {
      path = argv[i];
    } else {
      return usage();
    }
  }
  if (path == nullptr) return usage();

  std::string why;
  std::optional<std::vector<uint8_t>> read = core::readRegularFile(path, why);
  if (!read) {
    std::cerr << "mbs-dump: can't open " << path << ": " << why << '\n';
    return 1;
  }
  std::vector<uint8_t> bytes = std::move(*read);
  // An empty tile file is a scene without tile layers, as the packer writes one; an empty data
  // file is nothing at all.
  if (tileFile) return storedTypes ? usage() : dumpTileFile(path, bytes);
  if (bytes.empty()) {
    std::cerr << "mbs-dump: " << path << ": an empty file, not a data file (one starts with its header)\n";
    return 1;
  }
  // A scene's tile file is no data file: one named so, or laid out as one, gets the option named.
  const bool looksLikeTiles = std::string_view(path).ends_with(".scn") || tileLayerCount(bytes);
  try {
    mbs::MbsReader reader(virelon::io::mbs::Typedefs::get(), storedTypes, /*initStringList=*/true);
    reader.readData(std::move(bytes));
    // Written aside first, so a corrupt file prints its message and no half a document.
    std::ostringstream json;
    mbs::tools::writeImageJson(reader, json);
    std::cout << json.str();
  } catch (const mbs::MbsError& e) {
    std::cerr << "mbs-dump: " << path << ": " << e.what();
    if (looksLikeTiles) std::cerr << " A scene's tile file? Read it with: mbs-dump --scn " << path;
    std::cerr << '\n';
    return 1;
  }
  return 0;
}
