/*
 * Hands out the packed image of screen 1, or of screen 2 for any other number.
 */
#include <cstdint>

#include "screenlayout.h"

namespace vntx::useredit {
namespace {
#include "screenimages.inc"
}  // namespace

std::span<const std::uint8_t> RecordScreenImage(int screen) {
  if (screen == 1) return kScreen1Image;
  return kScreen2Image;
}

}  // namespace vntx::useredit
