// Stands in for the browser launcher in the URL opener's test: writes the number of its
// arguments and each argument on a line of its own to the file named by $VIRELON_ARGV_RECORD.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* path = std::getenv("VIRELON_ARGV_RECORD");
  if (!path) return 2;
  std::FILE* out = std::fopen(path, "w");
  if (!out) return 3;
  std::fprintf(out, "%d\n", argc - 1);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 0;
}
