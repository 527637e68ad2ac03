#pragma once
// The registry entries of the program's automation class as a local server: the
// ProgID names the class id, the class id names this program. Written under
// HKEY_LOCAL_MACHINE\Software\Classes on every start by the user.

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

}  // namespace vx
