#pragma once
// Where the test program lies. Deliverables, stand-ins and other test programs are
// built into the same folder, so a test finds the programs it drives here.

#include <string>

namespace vx::test {

// The folder of the running program, as a Windows path with a trailing backslash.
std::string BinFolder();
// BinFolder() + name.
std::string BinPath(const std::string& name);

}  // namespace vx::test
