// vosk-pack SRC OUT: packs the game description folder SRC into the game folder OUT.
#include <iostream>
#include <string_view>

#include "packer/Packer.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << packer::kPackUsage;
    return 0;
  }
  return packer::packMain(argc, argv, std::cerr);
}
