// Build step: packs the two record screen layouts into the images the
// editor carries, each brought to its fixed length.
#include <cstdio>

#include "screenlayout.h"

using namespace vntx::useredit;

// Exits with 2 for wrong usage and 1 for any failure, so a build can stop on it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkscreens output.inc\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  const std::size_t sizes[] = {1124, 873};
  for (int screen = 1; screen <= 2; ++screen) {
    auto image = PackScreenImage(RecordScreenLayout(screen), 24);
    // Taken before padding, which changes the image's length; both sizes go into the generated
    // comment.
    std::size_t natural = image.size();
    if (!PadScreenImage(image, sizes[screen - 1])) {
      std::fprintf(stderr, "screen %d packs to %zu bytes, more than %zu\n", screen, natural, sizes[screen - 1]);
      return 1;
    }
    std::fprintf(out, "// screen %d: %zu bytes packed, padded to %zu\n", screen, natural, image.size());
    std::fprintf(out, "const std::uint8_t kScreen%dImage[%zu] = {", screen, image.size());
    for (std::size_t i = 0; i < image.size(); ++i)
      std::fprintf(out, "%s%u,", i % 20 == 0 ? "\n  " : "", image[i]);
    std::fprintf(out, "\n};\n");
  }
  // Buffered output may reach the disk only at fclose, so a write error can first show here.
  return std::fclose(out) == 0 ? 0 : 1;
}
