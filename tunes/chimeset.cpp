/*
 * Lets the user browse a list of tunes, listen to them and save one as the yell file; RunChange
 * instead steps to the next tune without asking. In the interactive part, Run takes events from
 * NextEvent, has the screen decode them into commands and acts on selected_ and playing_, which
 * both hold tune numbers counted from 1. Waiting for input also notices the end of a tune, so
 * every wait has to go through NextEvent.
 */
#include "tunes/chimeset.h"

#include <cctype>
#include <optional>

#include "platform/terminal.h"
#include "tunes/music.h"
#include "tunes/tunescreen.h"
#include "tunes/yellfile.h"

namespace vntx::tunes {
namespace {

// How often the key loop looks whether a playing tune has ended.
constexpr int kPlayPollMs = 50;

enum class Answer { kYes, kNo, kCancel };

class Chimeset {
 public:
  explicit Chimeset(const ChimesetOptions& o) : o_(o), screen_(o.mouse) {}

  int Run() {
    selected_ = CurrentTune(o_.dir);
    screen_.DrawAll(selected_);
    if (o_.mouse && CurrentTerminal()) CurrentTerminal()->EnableMouse(true);
    if (o_.sound && !o_.sound->Notice().empty()) screen_.ShowNotice(o_.sound->Notice());
    for (;;) {
      InputEvent ev = NextEvent();
      Command c = screen_.Decode(ev);
      // The selection stops at both ends of the list instead of wrapping round.
      if (c == Command::kUp && selected_ > 1) Select(selected_ - 1);
      else if (c == Command::kDown && selected_ < kTuneCount) Select(selected_ + 1);
      else if (c == Command::kHome) Select(1);
      else if (c == Command::kEnd) Select(kTuneCount);
      else if (c == Command::kSelectRow) Select(screen_.ClickedTune(ev));
      else if (c == Command::kPlay) Play();
      else if (c == Command::kStop) StopPlaying();
      else if (c == Command::kExit) {
        // An empty result means the question was cancelled, and the loop goes on.
        if (std::optional<int> rc = AskSave()) return Finish(*rc);
      }
    }
  }

 private:
  // The next key or click; meanwhile a tune that has ended is taken down.
  InputEvent NextEvent() {
    for (;;) {
      std::optional<InputEvent> ev = ReadEvent(playing_ ? kPlayPollMs : -1);
      // Done before the event is handed out, so callers see an up-to-date playing_. Without a
      // sound device, the playing mark goes at the next pass.
      if (playing_ && !(o_.sound && o_.sound->Busy())) EndPlaying();
      if (ev) return *ev;
    }
  }

  void Select(int k) {
    if (k == selected_) return;
    int old = selected_;
    // Changed before drawing, so the old row loses its highlight and the new one gains it.
    selected_ = k;
    screen_.DrawRow(old, selected_, playing_);
    screen_.DrawRow(k, selected_, playing_);
  }

  void Play() {
    // Stopping first clears the old tune's row, and playing the same tune again restarts it.
    StopPlaying();
    playing_ = selected_;
    const Tune& t = Collection()[playing_ - 1];
    std::vector<Tone> tones;
    for (std::string_view line : t.lines) PlayMusicLine(line, music_, tones);
    screen_.ShowPlaying(t.title);
    screen_.DrawRow(playing_, selected_, playing_);
    if (o_.sound) o_.sound->Play(tones);
  }

  void StopPlaying() {
    if (!playing_) return;
    if (o_.sound) o_.sound->Stop();
    EndPlaying();
  }

  void EndPlaying() {
    int was = playing_;
    // Cleared before the redraw, which would otherwise still show the row as playing; was keeps
    // the row number.
    playing_ = 0;
    screen_.DrawRow(was, selected_, playing_);
    screen_.HidePlaying();
  }

  // Empty: back to the list; otherwise the program ends with this errorlevel.
  std::optional<int> AskSave() {
    const Tune& t = Collection()[selected_ - 1];
    screen_.ShowQuestion(t.title);
    for (;;) {
      InputEvent ev = NextEvent();
      Command c = screen_.DecodeAnswer(ev);
      // Stop silences the tune but leaves the question open.
      if (c == Command::kStop) {
        StopPlaying();
        continue;
      }
      if (c == Command::kCancel) {
        screen_.HideQuestion();
        return std::nullopt;
      }
      if (c != Command::kYes && c != Command::kNo) continue;
      bool yes = c == Command::kYes;
      screen_.EchoAnswer(yes);
      // Both yes and no end the program, so the sound stops either way.
      StopPlaying();
      if (!yes) return 0;
      screen_.ShowSaving();
      SaveYellFile(o_.dir, t);  // a failure ends the program with its report
      screen_.ShowDone();
      if (o_.savedTitle) *o_.savedTitle = t.title;
      return 0;
    }
  }

  int Finish(int rc) {
    if (o_.mouse && CurrentTerminal()) CurrentTerminal()->EnableMouse(false);
    Present();
    return rc;
  }

  ChimesetOptions o_;
  TuneScreen screen_;
  MusicState music_;  // tempo, octave, length and articulation carry over from tune to tune
  int selected_ = 1;
  int playing_ = 0;
};

}  // namespace

int RunChimeset(const ChimesetOptions& options) { return Chimeset(options).Run(); }

int RunChange(const std::string& dir, std::ostream& out) {
  // Tune numbers start at 1 and the collection at 0, so tune 5 is entry 4.
  const Tune& t = Collection()[NextTune(CurrentTune(dir)) - 1];
  // The answer is printed along with the question; no input is read.
  out << "Save " << t.title << " to vntxyell.ctl (Y/n)? Y\n";
  // Flushed before saving, because a failed save ends the program there.
  out << "Saving vntxyell.ctl...\n" << std::flush;
  SaveYellFile(dir, t);
  out << "Done.\n" << std::flush;
  return 0;
}

}  // namespace vntx::tunes
