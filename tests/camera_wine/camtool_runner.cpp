/*
 * Runs camtool.exe with a one-minute limit and captured output, and builds the listing a card
 * folder should give, so tests can compare the two.
 */
#include "tests/camera_wine/camtool_runner.h"

namespace vx::test {

RunResult RunCamtool(const std::string& args, const Environment& environment) {
    RunOptions options;
    options.environment = environment;
    options.timeLimitMs = 60000;
    options.captureOutput = true;
    return RunProgram(BinPath("camtool.exe"), args, options);
}

std::vector<std::string> ExpectedListing(const std::string& folder) {
    std::vector<std::string> lines;
    for (const std::string& name : FileNames(folder)) {
        // Only names starting with 'S' count as pictures; any other file is skipped.
        if (name[0] != 'S')
            continue;
        // Keeps the first eight characters and appends the file's byte count, so "SVXA0003.JPG"
        // holding 5000 bytes becomes "SVXA0003 5000".
        lines.push_back(name.substr(0, 8) + " " +
                        std::to_string(ReadBytes(folder + "\\" + name).size()));
    }
    return lines;
}

}  // namespace vx::test
