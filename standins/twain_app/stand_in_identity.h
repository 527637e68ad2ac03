#pragma once
// The identity record the test application gives of itself to the source manager
// (TWAIN 1.x, English/USA, control and image groups), with its own product name.

#include "datasource/twain_defs.h"

namespace twain {

TW_IDENTITY StandInIdentity(const char* productName);

}  // namespace twain
