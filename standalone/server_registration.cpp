/*
 * Builds the five class entries, writes each one to both the user's and the machine's classes,
 * then asks the lookup whether the ProgID leads to this program.
 */
#include "standalone/server_registration.h"

namespace vx {

std::vector<RegistryEntry> LocalServerEntries(const std::string& progId, const std::string& classId,
                                              const std::string& programPath) {
    // A space or tab anywhere forces quotes: C:\Program Files\P\p.exe becomes "C:\Program
    // Files\P\p.exe", while a path without blanks stays bare.
    const bool blanks = programPath.find_first_of(" \t") != std::string::npos;
    const std::string command = blanks ? "\"" + programPath + "\"" : programPath;
    const std::string classKey = "CLSID\\" + classId;
    // The LocalServer32 entry must stay last, because RegisterLocalServer reads the server command
    // from the back of this list.
    return {
        {progId, progId},
        {progId + "\\CLSID", classId},
        {classKey, progId},
        {classKey + "\\ProgID", progId},
        {classKey + "\\LocalServer32", command},
    };
}

RegistrationOutcome RegisterLocalServer(ClassRegistry& registry, const std::string& progId,
                                        const std::string& classId,
                                        const std::string& programPath) {
    const std::vector<RegistryEntry> entries = LocalServerEntries(progId, classId, programPath);
    RegistrationOutcome outcome;
    outcome.userWritten = true;
    outcome.machineWritten = true;
    for (const RegistryEntry& entry : entries) {
        // Write is evaluated before the &&, so a refused entry still lets every later entry be
        // tried; the flag only records that one failed.
        outcome.userWritten =
            registry.Write(ClassRegistry::Scope::User, entry) && outcome.userWritten;
        outcome.machineWritten =
            registry.Write(ClassRegistry::Scope::Machine, entry) && outcome.machineWritten;
    }
    // What a client's lookup walks: the ProgID to the class, the class to its server.
    const std::string server = entries.back().value;  // LocalServer32, the last entry
    // A lookup that finds nothing compares unequal to the expected string, so found is false.
    outcome.found = registry.LookUp(progId + "\\CLSID") == classId &&
                    registry.LookUp("CLSID\\" + classId + "\\LocalServer32") == server;
    return outcome;
}

}  // namespace vx
