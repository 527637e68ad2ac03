/*
 * Splits a full command line into arguments and picks out the automation option words. The program
 * name is cut off first with no escape handling, then the rest is split by blanks, where quotes
 * group blanks into one argument and backslashes count only before a quote. ParseStartOptions
 * splits the line, skips the name and keeps every argument that is not an option word in
 * `remaining`, in order.
 */
#include "standalone/command_line.h"

namespace vx {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program name takes no escapes: a path may end in a backslash.
std::string_view TakeProgramName(std::string_view& rest, std::string& name) {
    std::size_t i = 0;
    if (!rest.empty() && rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        // With no closing quote the name runs to the end. Otherwise it is the text between the
        // quotes: `"a b" c` has close 4, so the name is "a b", i is 5 and the rest is " c".
        name.assign(rest.substr(1, close == std::string_view::npos ? close : close - 1));
        i = close == std::string_view::npos ? rest.size() : close + 1;
    } else {
        while (i < rest.size() && !IsBlank(rest[i]))
            ++i;
        name.assign(rest.substr(0, i));
    }
    rest.remove_prefix(i);
    return rest;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::string name;
    std::string_view rest = line;
    // The return value is not needed: `rest` has been advanced past the name in place.
    TakeProgramName(rest, name);
    arguments.push_back(std::move(name));

    std::size_t i = 0;
    while (true) {
        while (i < rest.size() && IsBlank(rest[i]))
            ++i;
        if (i >= rest.size())
            break;
        std::string argument;
        bool quoted = false;
        while (i < rest.size() && (quoted || !IsBlank(rest[i]))) {
            std::size_t backslashes = 0;
            while (i < rest.size() && rest[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // Example: `a\\\"b` has three backslashes before the quote, so it becomes one
            // backslash and a literal quote, giving `a\"b`.
            if (i < rest.size() && rest[i] == '"') {
                // 2n backslashes and a quote: n backslashes, the quote toggles quoting;
                // 2n + 1: n backslashes and a literal quote.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                } else if (quoted && i + 1 < rest.size() && rest[i + 1] == '"') {
                    // "" inside quotes is a literal quote.
                    argument.push_back('"');
                    // Skips the second quote of the pair, so quoting stays on.
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                // Backslashes not followed by a quote are kept as they are: `a\\b` stays `a\\b`.
                // Outside quotes, a blank ends the argument here.
                if (i < rest.size() && (quoted || !IsBlank(rest[i])))
                    argument.push_back(rest[i++]);
            }
        }
        // An argument may be empty: `""` turns quoting on and off again and adds nothing, yet it
        // still counts as an argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

StartOptions ParseStartOptions(std::string_view commandLine) {
    StartOptions options;
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A bare "-" or "/" leaves an empty word, which matches neither option, so it goes to
        // `remaining`.
        const bool flag = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
        const std::string_view word = flag ? std::string_view(argument).substr(1) : "";
        if (flag && word == "Embedding")
            options.embedding = true;
        else if (flag && word == "Automation")
            options.automation = true;
        else
            options.remaining.push_back(argument);
    }
    return options;
}

}  // namespace vx
