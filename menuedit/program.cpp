/*
 * Runs one editor session. The command table is entered only when StartUp succeeds, but Finish
 * runs either way, before its farewell lines are copied out.
 */
#include "program.h"

#include "console/fields.h"
#include "screens.h"

namespace vntx::menuedit {

int RunMenuEditor(const std::string& systemDir, const std::vector<std::string>& args,
                  std::vector<std::string>* farewell) {
  Session s;
  s.systemDir = systemDir;
  SetFieldVariant(FieldVariant::kMenu);
  FieldStyle = FieldStyleRec{0x1E, 0x0F, 0x1A, true, 3};
  if (StartUp(s, args)) RunCommandTable(s);
  Finish(s);
  if (farewell) *farewell = s.farewell;
  return 0;
}

}  // namespace vntx::menuedit
