// FILES.BBS and DIR.BBS, and the line splitting and date texts every text
// reader shares.
#include "fuzzinput.h"
#include "records/dates.h"
#include "records/filelist.h"
#include "records/textlines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vntx;
  const auto text = fuzz::Text(data, size);

  const auto body = TextBeforeEof(text);
  VNTX_FUZZ_CHECK(body.size() <= text.size() && body.find('\x1a') == std::string_view::npos);
  std::size_t lineBytes = 0;
  for (auto line : SplitTextLines(text)) {
    VNTX_FUZZ_CHECK(line.find('\n') == std::string_view::npos);
    lineBytes += line.size();
    const auto name = FileListLineName(line);
    VNTX_FUZZ_CHECK(name.find(' ') == std::string_view::npos);
  }
  VNTX_FUZZ_CHECK(lineBytes <= body.size());

  for (const auto& name : FileListNames(text)) {
    VNTX_FUZZ_CHECK(!name.empty());
    // An entry written for a listed name lists that name again.
    const auto names = FileListNames(FileListEntry(name, "description"));
    VNTX_FUZZ_CHECK(names.size() == 1 && names[0] == name);
  }

  // A name read from DIR.BBS is written back as it was read (a name that
  // ends in CR loses it: a text reader takes that CR for a line end).
  const std::string area = ParseDirBbs(text);
  if (area.empty() || area.back() != '\r') VNTX_FUZZ_CHECK(ParseDirBbs(DirBbsText(area)) == area);

  const auto d = ParseDateText(text);
  (void)IsRealDate(WindowedYear(d.yy), d.month, d.day);
  return 0;
}
