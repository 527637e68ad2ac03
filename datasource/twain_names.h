#pragma once
// Names of TWAIN values for logs and messages; unknown values come out in hex.

#include <string>

#include "datasource/twain_defs.h"

namespace twain {

std::string DatName(TW_UINT16 dat);
std::string MsgName(TW_UINT16 msg);
std::string ReturnCodeName(TW_UINT16 rc);

}  // namespace twain
