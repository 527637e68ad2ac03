#include "standalone/server_registration.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

const std::string kClass = "{A3B671B8-E597-473A-8EAC-108A998533A4}";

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
    EXPECT_EQ(ServerCommand(LocalServerEntries("P.A", kClass, "C:\\Tab\there\\P.exe")),
              "\"C:\\Tab\there\\P.exe\"");
}

}  // namespace
}  // namespace vx::test
