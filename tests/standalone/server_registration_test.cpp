/*
 * Tests how the registry entries for a local automation server are built and written.
 * LocalServerEntries turns a ProgID, class id and program path into ordered key/value pairs, and
 * RegisterLocalServer writes them through a ClassRegistry. FakeClasses holds a user map and a
 * machine map, refusal flags for each, and the lookup order of one platform. A table of cases then
 * checks which scopes took the writes and whether the lookup resolves LocalServer32 to this
 * program. ServerCommand pulls out the LocalServer32 value for the quoting checks.
 */
#include "standalone/server_registration.h"

#include <gtest/gtest.h>

#include <map>

namespace vx::test {
namespace {

const std::string kClass = "{A3B671B8-E597-473A-8EAC-108A998533A4}";

// Returns the value of the first entry keyed CLSID\<kClass>\LocalServer32. When there is none, it
// returns a text no real command equals, so the EXPECT_EQ fails and shows why.
std::string ServerCommand(const std::vector<RegistryEntry>& entries) {
    for (const RegistryEntry& entry : entries) {
        if (entry.key == "CLSID\\" + kClass + "\\LocalServer32")
            return entry.value;
    }
    return "(no LocalServer32 entry)";
}

TEST(LocalServerEntries, MapTheProgIdToTheClassAndTheClassToTheProgram) {
    const std::vector<RegistryEntry> entries =
        LocalServerEntries("Pelorin.Application", kClass, "C:\\VX2917\\Pelorin.exe");
    const std::vector<RegistryEntry> expected = {
        {"Pelorin.Application", "Pelorin.Application"},
        {"Pelorin.Application\\CLSID", kClass},
        {"CLSID\\" + kClass, "Pelorin.Application"},
        {"CLSID\\" + kClass + "\\ProgID", "Pelorin.Application"},
        {"CLSID\\" + kClass + "\\LocalServer32", "C:\\VX2917\\Pelorin.exe"},
    };
    // The size is asserted first so the indexed loop never reads past `entries`, since entries and
    // expectations are compared by position.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].value, expected[i].value);
    }
}

// The system appends " -Embedding" unquoted: a path with blanks must stay one argument.
TEST(LocalServerEntries, QuoteAProgramPathWithBlanks) {
    EXPECT_EQ(ServerCommand(LocalServerEntries("P.A", kClass, "C:\\Program Files\\P.exe")),
              "\"C:\\Program Files\\P.exe\"");
    // The literal's \t is a real tab character, so a tab in the path must trigger the quotes just
    // as a space does.
    EXPECT_EQ(ServerCommand(LocalServerEntries("P.A", kClass, "C:\\Tab\there\\P.exe")),
              "\"C:\\Tab\there\\P.exe\"");
}

// The two class stores and the lookup of a platform: Windows finds the user's classes
// before the machine's, Wine reads the machine's only.
class FakeClasses final : public ClassRegistry {
  public:
    enum class Lookup { Windows, Wine };
    explicit FakeClasses(Lookup lookup) : lookup_(lookup) {}

    // A refused scope returns false before storing anything, so its map stays unchanged. Otherwise
    // the entry overwrites any earlier value under that key.
    bool Write(Scope scope, const RegistryEntry& entry) override {
        if (scope == Scope::User ? userRefuses : machineRefuses)
            return false;
        (scope == Scope::User ? user : machine)[entry.key] = entry.value;
        return true;
    }
    // With "x" mapped to A for the user and to B for the machine, Windows returns A and Wine
    // returns B. With "x" only in the user map, Wine returns nullopt.
    std::optional<std::string> LookUp(const std::string& key) override {
        if (lookup_ == Lookup::Windows && user.count(key) != 0)
            return user.at(key);
        if (machine.count(key) != 0)
            return machine.at(key);
        return std::nullopt;
    }

    bool userRefuses = false;
    bool machineRefuses = false;
    std::map<std::string, std::string> user;
    std::map<std::string, std::string> machine;

  private:
    Lookup lookup_;
};

TEST(RegisterLocalServer, WritesWhereItMayAndTellsWhetherTheLookupFindsThisProgram) {
    using Lookup = FakeClasses::Lookup;
    const std::string kProgram = "C:\\VX2917\\Pelorin.exe";
    const struct {
        const char* name;
        Lookup lookup;
        bool userRefuses;
        bool machineRefuses;
        const char* earlierServer;  // machine-wide entries already there, or null
        bool userWritten;
        bool machineWritten;
        bool found;
    } cases[] = {
        {"windows, administrator", Lookup::Windows, false, false, nullptr, true, true, true},
        {"windows, standard user", Lookup::Windows, false, true, nullptr, true, false, true},
        {"wine", Lookup::Wine, false, false, nullptr, true, true, true},
        {"wine, machine refused", Lookup::Wine, false, true, nullptr, true, false, false},
        {"nothing writable, installed earlier", Lookup::Windows, true, true,
         "C:\\VX2917\\Pelorin.exe", false, false, true},
        {"nothing writable, another copy", Lookup::Windows, true, true, "D:\\Old\\Pelorin.exe",
         false, false, false},
        {"nothing writable, nothing there", Lookup::Windows, true, true, nullptr, false, false,
         false},
    };
    // Each case gets a fresh FakeClasses, so no entries or flags carry over between cases.
    for (const auto& c : cases) {
        FakeClasses classes(c.lookup);
        if (c.earlierServer != nullptr) {
            // These entries go straight into the machine map and bypass Write and its refusal
            // flags, so they exist even in the cases where every write is refused.
            for (const RegistryEntry& e : LocalServerEntries("P.A", kClass, c.earlierServer))
                classes.machine[e.key] = e.value;
        }
        // In "wine, machine refused", the user map receives the entries but Wine reads only the
        // machine map, so found is false even though userWritten is true.
        classes.userRefuses = c.userRefuses;
        classes.machineRefuses = c.machineRefuses;
        const RegistrationOutcome outcome = RegisterLocalServer(classes, "P.A", kClass, kProgram);
        EXPECT_EQ(outcome.userWritten, c.userWritten) << c.name;
        EXPECT_EQ(outcome.machineWritten, c.machineWritten) << c.name;
        EXPECT_EQ(outcome.found, c.found) << c.name;
        // The user map is checked only when a user write was expected, because reading it with []
        // in the other cases would just return an empty value.
        if (c.userWritten) {
            EXPECT_EQ(classes.user["CLSID\\" + kClass + "\\LocalServer32"], kProgram) << c.name;
        }
    }
}

}  // namespace
}  // namespace vx::test
