#include "migrate/defaults.h"

namespace vntx::migrate {

void ApplyNewSystemDefaults(MainConfig& cfg, ExtConfig& ext) {
  for (std::size_t o = 829; o <= 834; ++o) cfg.SetU8(o, 1);
  cfg.SetU8(984, 16);
  cfg.SetU8(985, 1);
  cfg.SetU8(1336, 1);
  cfg.SetU8(1337, 4);

  static constexpr std::uint8_t kColours[10] = {14, 11, 10, 13, 7, 10, 11, 12, 9, 7};
  for (int i = 0; i < 10; ++i) ext.SetUserColour(i, kColours[i]);
  ext.SetQwkId("MYBBS");
  ext.SetU8(1739, 1);
  ext.SetU16(1742, 200);
  ext.SetU8(1745, 1);
  ext.SetU8(1928, 16);
  ext.SetU8(1929, 1);
  ext.SetU16(1930, 2400);
  ext.SetU8(1933, 13);
  ext.SetU8(1934, 3);
  ext.SetU8(1935, 14);
  ext.SetU8(2021, 1);
  ext.SetU8(2023, 1);
  ext.SetU8(2024, 0xC0);
  ext.SetU8(2034, 1);
  ext.SetU16(2046, 2000);
  static constexpr std::uint8_t k2541[6] = {0, 1, 14, 11, 1, 1};
  for (int i = 0; i < 6; ++i) ext.SetU8(2541 + i, k2541[i]);
  ext.SetU8(2624, 1);
  ext.SetU8(2697, 0x0F);
  ext.SetU8(2923, 1);
  ext.SetU8(2924, 16);
  ext.SetU8(2930, 2);
  ext.SetU8(2934, 1);
  ext.SetU8(2936, 1);
  ext.SetU8(3078, 100);
}

}  // namespace vntx::migrate
