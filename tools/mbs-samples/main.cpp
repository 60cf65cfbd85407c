// mbs-samples OUTDIR: writes the bundled example data file (example.mbs) and the seed images of
// the reader's fuzz target (OUTDIR/seeds/), among them one image of each of the game's data files.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "mbs-samples/Samples.h"
#include "mbs-samples/SchemaSamples.h"
#include "virelon/io/mbs/Typedefs.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

constexpr const char* kUsage =
    "usage: mbs-samples OUTDIR\n"
    "  OUTDIR  receives example.mbs and, in OUTDIR/seeds/, the data-file reader's fuzz seeds\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out / "seeds", error);
  if (error) {
    // A file where the folder or its seeds/ should be, or a folder that cannot be written.
    std::cerr << "mbs-samples: can't make the folder " << (out / "seeds").string() << ": " << error.message() << '\n';
    return 1;
  }
  const auto& typedefs = virelon::io::mbs::Typedefs::get();
  const auto plain = mbs::tools::makeExampleImage(typedefs, false);
  const auto stored = mbs::tools::makeExampleImage(typedefs, true);
  if (!writeFile(out / "example.mbs", plain) || !writeFile(out / "seeds" / "example.mbs", plain) ||
      !writeFile(out / "seeds" / "example-stored-types.mbs", stored)) {
    std::cerr << "mbs-samples: can't write into " << out << '\n';
    return 1;
  }
  for (const auto& [name, bytes] : mbs::tools::makeSchemaImages()) {
    if (!writeFile(out / "seeds" / name, bytes)) {
      std::cerr << "mbs-samples: can't write into " << out << '\n';
      return 1;
    }
  }
  return 0;
}
