#pragma once
// The identity record the TWAIN stand-ins give of themselves (TWAIN 1.x, English/USA,
// control and image groups), with their own product name.

#include "datasource/twain_defs.h"

namespace twain {

TW_IDENTITY StandInIdentity(const char* productName);

}  // namespace twain
