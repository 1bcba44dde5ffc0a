// The small boxes of remote control, all windows of the window stack with
// their top-left corner at column 10, row 10.
//
//   { InfoBox b(kWaitingForConnection); ...call... }   // closes on scope exit
//   ShowErrorBox(ErrorBox::kNotListening);            // waits for a key
#pragma once

#include <string_view>

namespace vntx::nodemgr {

inline constexpr std::string_view kWaitingForConnection = " Waiting for connection...";
inline constexpr std::string_view kPleaseWait = " Please wait ...          ";

class InfoBox {
 public:
  explicit InfoBox(std::string_view text);
  ~InfoBox();
  InfoBox(const InfoBox&) = delete;
  InfoBox& operator=(const InfoBox&) = delete;
};

enum class ErrorBox { kNotListening, kWrongPassword, kNotBooted, kBadData };
// Shows the box (the wrong-password box with its beep), waits for a key and
// closes it.
void ShowErrorBox(ErrorBox which);

// The password box for a node; the input goes at InputCol/InputRow.
class PasswordBox {
 public:
  explicit PasswordBox(int node);
  ~PasswordBox();
  PasswordBox(const PasswordBox&) = delete;
  PasswordBox& operator=(const PasswordBox&) = delete;
  int InputCol() const { return 11 + 39; }
  int InputRow() const { return 11; }
};

}  // namespace vntx::nodemgr
