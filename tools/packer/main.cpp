// vosk-pack SRC OUT: packs the game description folder SRC into the game folder OUT.
#include <iostream>

#include "packer/Packer.h"

int main(int argc, char** argv) { return packer::packMain(argc, argv, std::cerr); }
