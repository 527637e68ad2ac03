/*
 * Checks the standalone program's command-line handling with table-driven cases. SplitCommandLine
 * must follow the runtime's argument rules, treating the program name, the first argument,
 * differently from the rest. ParseStartOptions must recognise Embedding and Automation only as
 * whole, exact-case arguments after a single "-" or "/". It must never treat the program name as
 * an option, and it must return the other arguments in order.
 */
#include "standalone/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> arguments;
};

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
    // Example from the table: in p a\\b \"q\" "c\\" the two backslashes not followed by a quote
    // stay as they are, each \" becomes a literal quote, and in "c\\" two backslashes before the
    // closing quote become one, giving c\. An empty line still yields one empty argument.
    const SplitCase cases[] = {
        {"", {""}},
        {"Pelorin.exe", {"Pelorin.exe"}},
        {"C:\\x\\Pelorin.exe -Embedding", {"C:\\x\\Pelorin.exe", "-Embedding"}},
        {"\"C:\\Program Files\\Pelorin.exe\" /Automation  x",
         {"C:\\Program Files\\Pelorin.exe", "/Automation", "x"}},
        // The program name takes backslashes as they are, even before its closing quote.
        {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
        {"p \"two words\"\t\"\"", {"p", "two words", ""}},
        {"p a\\\\b \\\"q\\\" \"c\\\\\"", {"p", "a\\\\b", "\"q\"", "c\\"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p trailing\\", {"p", "trailing\\"}},
        {"p \"unclosed quote", {"p", "unclosed quote"}},
    };
    // Each case prints its line on failure, so the failing row is identifiable.
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << "line: " << c.line;
}

struct OptionCase {
    const char* line;
    bool embedding;
    bool automation;
    std::vector<std::string> remaining;
};

TEST(ParseStartOptions, FindsTheOptionWordsInExactCaseAnywhere) {
    // Recognised options are removed from remaining while other arguments keep their order:
    // "Pelorin.exe x /Automation y" leaves {"x", "y"}. The program name is never part of
    // remaining.
    const OptionCase cases[] = {
        {"Pelorin.exe", false, false, {}},
        {"Pelorin.exe -Embedding", true, false, {}},
        {"Pelorin.exe /Embedding", true, false, {}},
        {"Pelorin.exe -Automation", false, true, {}},
        {"Pelorin.exe x /Automation y", false, true, {"x", "y"}},
        {"Pelorin.exe /Automation -Embedding", true, true, {}},
        // Exact case only: these leave the program started by the user.
        {"Pelorin.exe -embedding", false, false, {"-embedding"}},
        {"Pelorin.exe /AUTOMATION", false, false, {"/AUTOMATION"}},
        // Only the whole argument counts, after exactly one "-" or "/".
        {"Pelorin.exe Embedding --Embedding -Embeddings",
         false,
         false,
         {"Embedding", "--Embedding", "-Embeddings"}},
        {"Pelorin.exe \"-Embedding\"", true, false, {}},
        // The program's own name is never an option.
        {"/Embedding", false, false, {}},
    };
    for (const OptionCase& c : cases) {
        const StartOptions options = ParseStartOptions(c.line);
        EXPECT_EQ(options.embedding, c.embedding) << "line: " << c.line;
        EXPECT_EQ(options.automation, c.automation) << "line: " << c.line;
        // forAutomation must be true whenever either flag is set, and only then.
        EXPECT_EQ(options.forAutomation(), c.embedding || c.automation) << "line: " << c.line;
        EXPECT_EQ(options.remaining, c.remaining) << "line: " << c.line;
    }
}

}  // namespace
}  // namespace vx::test
