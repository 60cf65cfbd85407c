// store-json FILE           prints the fields of a save store file (a ".sol" file) as one JSON
//                           object, in the file's order
// store-json --write FILE   reads one JSON object from standard input and writes FILE as a store
//                           file holding those fields (replacing it atomically), unless the game
//                           could not read that file back (a text too long, too many elements)
// For content authors and for checking saves by hand. JSON has no NaN or infinities, so such
// numbers print as null; JSON numbers without fraction that fit 32 bits become integers, and whole
// numbers from -1 to 255 are written as integers either way, as the game writes them.
// A store file is read only up to the bound the game reads its saves with (a longer one is refused
// with its size, unread). Exit code 0 on success; 1 with a message on standard error for an
// unreadable, empty or invalid file or input; 2 for a usage error. --help prints the usage.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Files.h"
#include "core/Json.h"
#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveText.h"

namespace {

constexpr const char* kUsage =
    "usage: store-json FILE\n"
    "       store-json --write FILE < fields.json\n"
    "  FILE     a save store file (.sol), its fields printed as one JSON object\n"
    "  --write  FILE written from the JSON object on standard input\n";

// A wrong call: the usage on standard error, exit code 2.
int usage() {
  std::cerr << kUsage;
  return 2;
}

int print(const char* path) {
  std::string why;
  const std::optional<std::vector<uint8_t>> bytes = core::readRegularFile(path, why);
  if (!bytes) {
    std::cerr << "store-json: can't open " << path << ": " << why << '\n';
    return 1;
  }
  if (bytes->empty()) {
    // The game starts a store afresh from an empty file, as from none: no store was written here.
    std::cerr << "store-json: " << path << ": an empty file, no store (the game takes it as no save yet)\n";
    return 1;
  }
  const std::string text(bytes->begin(), bytes->end());
  try {
    const core::MapRef fields = virelon::utils::SaveText::readObject(text);
    std::cout << core::toJson(core::Value(fields)) << '\n';
  } catch (const virelon::utils::SaveTextError& e) {
    std::cerr << "store-json: " << path << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

int write(const char* path) {
  std::ostringstream input;
  input << std::cin.rdbuf();
  if (input.str().find_first_not_of(" \t\r\n") == std::string::npos) {
    std::cerr << "store-json: the input is empty: " << path << " is written from one JSON object on standard input\n";
    return 1;
  }
  try {
    const core::Value fields = core::parseJson(input.str());
    if (!fields.isMap()) {
      std::cerr << "store-json: the input must be one JSON object\n";
      return 1;
    }
    // A store the game would set aside at its next start is not written: the writer refuses a
    // text over the reader's bounds with the message reading such a file gives.
    std::string text;
    try {
      text = virelon::utils::SaveText::writeObject(*fields.asMap());
    } catch (const virelon::utils::SaveTextTooLarge& e) {
      std::cerr << "store-json: " << path << ": " << e.what() << '\n';
      return 1;
    }
    if (!platform::writeFileAtomically(path, text)) {
      std::cerr << "store-json: can't write " << path << ": " << std::strerror(errno) << '\n';
      return 1;
    }
  } catch (const std::exception& e) {  // JSON or save text errors
    std::cerr << "store-json: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && !std::string_view(argv[1]).starts_with("--")) return print(argv[1]);
  if (argc == 3 && std::string_view(argv[1]) == "--write") return write(argv[2]);
  return usage();
}
