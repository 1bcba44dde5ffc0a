// The text files beside the user base: questionnaire answers and the VIP
// and TRASHCAN name lists. The first input line is the name looked for.
#include "fuzzinput.h"
#include "useredit/sidefiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx::useredit;
  const auto text = vntx::fuzz::Text(data, size);
  const auto cut = text.find('\n');
  const std::string name(text.substr(0, cut == std::string_view::npos ? 0 : cut));
  vntx::fuzz::MemFile file(data, size);

  std::size_t lines = 0;
  VNTX_FUZZ_CHECK(ReadTextLines(file.path(), [&](const std::string& line) {
    VNTX_FUZZ_CHECK(line.size() <= kMaxTextLine);
    ++lines;
    return true;
  }));
  VNTX_FUZZ_CHECK(lines <= size + 1);

  const auto answers = FindAnswers(file.path(), name);
  VNTX_FUZZ_CHECK(answers && answers->lines.size() <= kAnswerLinesShown);
  if (!answers->lines.empty()) VNTX_FUZZ_CHECK(IsAnswerHeader(answers->lines[0]));
  (void)NameInList(file.path(), name);
  return 0;
}
