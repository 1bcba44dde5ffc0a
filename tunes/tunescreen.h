// CHIMESET's screen: the framed tune list, the mouse boxes, the help,
// playing and question rows, and what a key or click on it means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/inputevent.h"

namespace vntx::tunes {

enum class Command {
  kNone, kUp, kDown, kHome, kEnd, kSelectRow, kPlay, kStop, kExit,  // the list
  kYes, kNo, kCancel,                                               // the save question
};

namespace colour {
inline constexpr std::uint8_t kBanner = 0x0A;
inline constexpr std::uint8_t kFrame = 0x09;
inline constexpr std::uint8_t kHeading = 0x0E;
inline constexpr std::uint8_t kTitle = 0x07;
inline constexpr std::uint8_t kSelected = 0x1E;
inline constexpr std::uint8_t kPlayingBit = 0x80;  // bright background (blinks with VNTX_BLINK=1)
inline constexpr std::uint8_t kBox = 0x0F;
inline constexpr std::uint8_t kHelp = 0x03;
inline constexpr std::uint8_t kPlayingLine = 0x0A;
inline constexpr std::uint8_t kQuestion = 0x0D;
inline constexpr std::uint8_t kSaving = 0x0E;
inline constexpr std::uint8_t kNotice = 0x0C;
}  // namespace colour

class TuneScreen {
 public:
  explicit TuneScreen(bool mouse) : mouse_(mouse) {}

  void DrawAll(int selected);
  // Tune k's row, coloured for the selection and the tune playing.
  void DrawRow(int k, int selected, int playing);
  void ShowNotice(std::string_view text);
  void ShowPlaying(std::string_view title);
  void HidePlaying();
  void ShowQuestion(std::string_view title);
  void HideQuestion();
  void EchoAnswer(bool yes);
  void ShowSaving();
  void ShowDone();

  Command Decode(const InputEvent& ev) const;
  Command DecodeAnswer(const InputEvent& ev) const;
  // The tune whose row a click hit (after Decode gave kSelectRow).
  int ClickedTune(const InputEvent& ev) const { return ev.mouse.row - kFirstRow + 1; }

  static constexpr int kFirstRow = 5;

 private:
  void DrawBox(int col, int row, std::string_view label);
  void ClearBox(int col, int row);
  bool stopShown_ = false;
  int questionLength_ = 0;
  bool mouse_;
};

}  // namespace vntx::tunes
