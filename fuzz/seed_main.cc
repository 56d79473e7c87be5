// Writes the seed corpus of every fuzz target below a directory:
//   fuzz_seeds fuzz/corpus
// makes fuzz/corpus/<target>/<name> from the system's own code.

#include <cstdio>
#include <filesystem>

#include "fuzz/seeds.h"
#include "testing/fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
    return 2;
  }
  namespace fs = std::filesystem;
  int count = 0;
  for (const pv::fuzz::Seed& s : pv::fuzz::AllSeeds()) {
    const fs::path dir = fs::path(argv[1]) / s.target;
    fs::create_directories(dir);
    pv::testing::WriteFile((dir / s.name).string(), s.bytes);
    count++;
  }
  std::printf("%d seeds written\n", count);
  return 0;
}
