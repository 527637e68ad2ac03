#pragma once
// The registry entries of the program's automation class as a local server: the
// ProgID names the class id, the class id names this program. Written on every start
// by the user, in both places a class can be registered: the user's own classes (which
// a standard user can write, and which the platform's class lookup prefers) and the
// machine's (where an administrator's start can write, and the only place Wine's
// lookup reads). Whether automation then works is decided by what the lookup finds.

#include <optional>
#include <string>
#include <vector>

namespace vx {

struct RegistryEntry {
    std::string key;    // below Software\Classes
    std::string value;  // the key's default value
};

// `classId` in registry form ("{...}"), `programPath` the program's full path. The
// system appends " -Embedding" to the server command unquoted, so a path with blanks
// is quoted to stay one argument.
std::vector<RegistryEntry> LocalServerEntries(const std::string& progId, const std::string& classId,
                                              const std::string& programPath);

// Where class entries go and how the platform finds them.
class ClassRegistry {
  public:
    enum class Scope { User, Machine };

    virtual ~ClassRegistry() = default;
    // Writes one entry below the scope's Software\Classes; false when refused.
    virtual bool Write(Scope scope, const RegistryEntry& entry) = 0;
    // The default value of `key` as the platform's class lookup sees it, or none.
    virtual std::optional<std::string> LookUp(const std::string& key) = 0;
};

struct RegistrationOutcome {
    bool userWritten = false;     // every entry
    bool machineWritten = false;  // every entry
    // The lookup finds the ProgID's class and this program as its server: automation
    // clients can start it, whoever wrote the entries (this start or an earlier one).
    bool found = false;
};

// What the user is told when the lookup does not find this program as the server.
inline constexpr char kTextAutomationUnavailable[] =
    "Pelorin could not register itself for automation.\n"
    "Programs that use Pelorin.Application cannot start it for you.";

// Writes the entries in both scopes and looks them up again. The user is told only
// when `found` is false: automation cannot work for them, whatever was written.
RegistrationOutcome RegisterLocalServer(ClassRegistry& registry, const std::string& progId,
                                        const std::string& classId, const std::string& programPath);

}  // namespace vx
