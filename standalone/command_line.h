#pragma once
// The program's command line as the C runtime splits it, and the two option words
// that mark a start by the system for an automation client.

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The arguments of a full command line, the program name first. The program name
// ends at the first blank (or the closing quote when it starts with one); later
// arguments follow the runtime's rules for blanks, quotes and backslashes.
std::vector<std::string> SplitCommandLine(std::string_view line);

struct StartOptions {
    bool embedding = false;   // "-Embedding" or "/Embedding": started by the system
    bool automation = false;  // "-Automation" or "/Automation"
    // The arguments after the program name, without the option words found.
    std::vector<std::string> remaining;

    bool forAutomation() const { return embedding || automation; }
};

// Looks for the option words, in exact case, among every argument after the program
// name.
StartOptions ParseStartOptions(std::string_view commandLine);

}  // namespace vx
