// Writes the results of the digest stream as this machine computes them. A cross build runs it on
// the build machine, so that the test on the target can name the first operation whose bits
// differ rather than only report a different digest.
#include <cstdio>
#include <vector>

#include "unit/extended_real_digest.h"
#include "unit/extended_real_digest_stream.h"

int main(int argc, char** argv) {
  using namespace tarvelo::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::vector<ResultBits> results;
  for (const auto& operation : digestStream()) results.push_back(evaluate(operation));
  const std::vector<unsigned char> bytes = encodeResults(results);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
