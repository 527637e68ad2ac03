#pragma once
// Leak checks on the test's own process.

#include <windows.h>

namespace vx::test {

// The handles this process holds, as the system's handle table lists them (Wine's
// GetProcessHandleCount always answers 0). 0 when the table cannot be read.
DWORD HandleCount();

}  // namespace vx::test
