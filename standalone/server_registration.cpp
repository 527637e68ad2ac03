#include "standalone/server_registration.h"

namespace vx {

std::vector<RegistryEntry> LocalServerEntries(const std::string& progId, const std::string& classId,
                                              const std::string& programPath) {
    const bool blanks = programPath.find_first_of(" \t") != std::string::npos;
    const std::string command = blanks ? "\"" + programPath + "\"" : programPath;
    const std::string classKey = "CLSID\\" + classId;
    return {
        {progId, progId},
        {progId + "\\CLSID", classId},
        {classKey, progId},
        {classKey + "\\ProgID", progId},
        {classKey + "\\LocalServer32", command},
    };
}

}  // namespace vx
