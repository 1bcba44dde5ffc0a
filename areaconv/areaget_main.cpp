#include <iostream>

#include "areaconv/areaconv.h"
#include "areaconv/keyread.h"
#include "platform/doserror.h"

int main() {
  return vntx::RunProgram([] { return vntx::areaconv::RunAreaGet(std::cout, vntx::areaconv::ReadOneKey); });
}
