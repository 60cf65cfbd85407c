#pragma once
// The process's resident memory in kB, as the kernel reports it (VmRSS); 0 where it cannot be read.
#include <fstream>
#include <string>

namespace benchmem {

inline long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
    std::getline(in, key);
  }
  return 0;
}

}  // namespace benchmem
