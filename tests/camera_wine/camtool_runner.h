#pragma once
// Runs camtool.exe (next to the test program) the way a user would, with the
// stand-ins configured through its environment, and collects what it printed.

#include <string>
#include <vector>

#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/handle_count.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/temp_folder.h"

namespace vx::test {

// Runs camtool with `args`, `environment` added to this process's environment. A run
// that does not end within a minute is ended and reported with exit code kTimedOut.
// out holds the link's messages and the tool's own lines, err the progress.
RunResult RunCamtool(const std::string& args, const Environment& environment);

// The listing the camera gives of a card folder: its pictures in name order, each as
// "NAME SIZE".
std::vector<std::string> ExpectedListing(const std::string& folder);

}  // namespace vx::test
