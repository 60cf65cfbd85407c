// vosk-contact-sheet: every level's first frame, one picture per temple (see ContactSheet.h).
#include <iostream>

#include "ContactSheet.h"

int main(int argc, char** argv) { return contactsheet::contactSheetMain(argc, argv, std::cout, std::cerr); }
