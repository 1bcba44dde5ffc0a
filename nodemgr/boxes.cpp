/*
 * Opens small framed windows at one fixed corner, fills them with text and takes them down again.
 * InfoBox and PasswordBox keep their window open for the life of the object, while ShowErrorBox
 * opens, waits and closes in one call. CloseWindow is given no window to close, so nested boxes
 * have to end in the reverse order of their opening.
 */
#include "boxes.h"

#include <string>

#include "console/getkey.h"
#include "console/windows.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sound.h"

namespace vntx::nodemgr {
namespace {

constexpr int kLeft = 10, kTop = 10;
constexpr std::uint8_t kTitleAttr = 0x71, kFrameAttr = 0x70, kTextAttr = 0x70;

void OpenBox(int right, int bottom, std::string_view title) {
  OpenWindow(kLeft, kTop, right, bottom, title, kTitleAttr, kFrameAttr);
  TheScreen().Fill(kLeft + 1, kTop + 1, right - 1, bottom - 1, ' ', kTextAttr);
}

void Line(int n, std::string_view text) {
  TheScreen().WriteAt(kLeft + 1, kTop + n, kTextAttr, text);
}

}  // namespace

InfoBox::InfoBox(std::string_view text) {
  OpenBox(38, 12, " Info : ");
  Line(1, text);
  Present();
}

InfoBox::~InfoBox() {
  CloseWindow();
  TheScreen().SetTextAttr(0x07);
}

void ShowErrorBox(ErrorBox which) {
  switch (which) {
    case ErrorBox::kNotListening:
      OpenBox(44, 13, " Error : ");
      Line(1, " Remote computer not listening !");
      Line(2, "   Press any key to continue");
      break;
    case ErrorBox::kWrongPassword:
      OpenBox(38, 13, " Error : ");
      Line(1, "  Wrong password entered!");
      Line(2, " Press any key to continue");
      // Presented before the tone, so that the box is already visible while it sounds.
      Present();
      PlayTone(1000, 500);
      break;
    case ErrorBox::kNotBooted:
      OpenBox(40, 13, " Error : ");
      Line(1, " Remote computer not booted!");
      Line(2, "  Press any key to continue");
      break;
    case ErrorBox::kBadData:
      OpenBox(44, 13, " Error : ");
      Line(1, " Remote computer sent bad data !");
      Line(2, "   Press any key to continue");
      break;
  }
  // This tail runs for each kind, so a new case has to open a box too, or CloseWindow would take
  // another window.
  GetKey();
  CloseWindow();
  TheScreen().SetTextAttr(0x07);
}

PasswordBox::PasswordBox(int node) {
  OpenBox(71, 12, " Password for node #" + std::to_string(node) + " : ");
  // The label is 39 characters from column 11, so the input starts at column 50, as InputCol
  // returns; change both together.
  Line(1, " Enter password for remote operation : ");
}

PasswordBox::~PasswordBox() {
  CloseWindow();
  TheScreen().SetTextAttr(0x07);
}

}  // namespace vntx::nodemgr
