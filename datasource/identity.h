#pragma once
// The camera's data source as the source manager and applications know it.

#include "datasource/twain_defs.h"

namespace twain {

// KESTRA / VX2917 / VX2917, version 2.08 (English, USA), TWAIN 1.x, control and image.
TW_IDENTITY ProductIdentity();

}  // namespace twain
