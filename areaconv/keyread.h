// One key from the keyboard for the converters' "press a key" question.
#pragma once

namespace vntx::areaconv {

// On a terminal: one key without waiting for Enter, not echoed. Otherwise
// one byte of standard input. -1 when nothing can be read.
int ReadOneKey();

}  // namespace vntx::areaconv
