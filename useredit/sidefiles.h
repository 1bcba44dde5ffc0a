// Text files beside the user base: the questionnaire answer files the BBS
// writes (NEWUSER.ASW ...) and the name lists VIP.CTL and TRASHCAN.CTL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vntx::useredit {

inline constexpr const char* kVipFile = "VIP.CTL";
inline constexpr const char* kTrashcanFile = "TRASHCAN.CTL";
inline constexpr const char* kNewUserAnswers = "NEWUSER.ASW";

// Lines longer than this are cut when read; the rest of such a line is
// skipped, however long it is.
inline constexpr std::size_t kMaxTextLine = 255;

// Calls line(text) for every line of a text file (CR LF, LF or a lone CR
// at the end of the file), each cut to kMaxTextLine; line returns false to
// stop. idle() runs now and then while reading. False when the file cannot
// be opened.
bool ReadTextLines(const std::string& path, const std::function<bool(const std::string&)>& line,
                   const std::function<void()>& idle = {});

// A header line holds both "** " and " answered on ".
bool IsAnswerHeader(const std::string& line);

// The first answer block whose header, upper-cased, contains the
// upper-cased name: the header and at most 15 lines after it.
struct AnswerBlock {
  std::vector<std::string> lines;
};
inline constexpr std::size_t kAnswerLinesShown = 16;
// Nothing when the file cannot be opened; an empty block when the user has
// none in it.
std::optional<AnswerBlock> FindAnswers(const std::string& path, const std::string& name,
                                       const std::function<void()>& idle = {});

// Where an answer file is opened: the name as typed (a DOS or host path,
// relative to the current directory); NEWUSER.ASW falls back to the system
// directory.
std::vector<std::string> AnswerFileCandidates(const std::string& typed, const std::string& currentDir,
                                              const std::string& systemDir);

// True when a line of the list, upper-cased, equals the upper-cased name or,
// being non-empty, one of its first five words.
bool NameInList(const std::string& path, const std::string& name);

enum class AppendResult { kAppended, kCreated };
// Appends the name as one line (CR LF), starting a new line first when the
// file does not end with one; creates the file when it cannot be appended
// to. Throws DosError when even that fails.
AppendResult AppendNameToList(const std::string& path, const std::string& name);

}  // namespace vntx::useredit
