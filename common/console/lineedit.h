// The one-line editor both field-editor generations are built on
// (internal to the console units; programs call EditLine of fields.h or
// userfields.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keycodes.h"

namespace vntx::detail {

struct LineEditConfig {
  std::uint8_t editAttr = 0x1E;
  std::uint8_t doneAttr = 0x0F;
  std::uint8_t markerAttr = 0x1A;
  bool* insertMode = nullptr;      // toggled by Ins, kept by the caller
  bool markersInside = false;      // markers in the field's own end columns
  bool masked = false;             // "*" per character, no redraw at the end
  bool cursorSpace = false;        // a visible blank after the field (node manager)
  std::function<int(KeyCode)> exitCode;   // exit code of a key, or -1
  std::function<bool(KeyCode)> special;   // a key handled outside (F1 help)
  std::function<KeyCode()> getKey;
};

struct LineEditResult {
  std::string text;
  int exit = 0;
};

// Absolute screen position.
LineEditResult RunLineEdit(int col, int row, int maxLen, int width, std::string_view initial,
                           const LineEditConfig& cfg);

}  // namespace vntx::detail
