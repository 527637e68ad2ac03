// The rules a save's file name must meet before anything is written.

#include "catalogue/file_name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::test {
namespace {

using namespace std::string_literals;

TEST(FileNameRules, NamesThatCanOnlyBeOneFileInsideAFolder) {
    const struct {
        std::string name;
        bool safe;
        bool device;
    } cases[] = {
        {"SBCD0001.jpg", true, false},
        {"SAB CD.jpg", true, false},
        {"S%5C..%5C.jpg", true, false},
        {"A..jpg", true, false},         // dots inside are plain characters
        {"\xC9t\xE9.jpg", true, false},  // the ANSI code page's own letters
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"a\\b.jpg", false, false},
        {"\\..\\x.jpg", false, false},
        {"a/b.jpg", false, false},
        {"C:x.jpg", false, false},  // a drive, or an alternate stream
        {"a.jpg:s", false, false},
        {"*.jpg", false, false},
        {"a?.jpg", false, false},
        {"\"a\".jpg", false, false},
        {"<a>.jpg", false, false},
        {"a|b.jpg", false, false},
        {"a\x01.jpg", false, false},
        {"a\x1F.jpg", false, false},
        {"a\x7F.jpg", false, false},
        {"a\0b.jpg"s, false, false},
        {"SBCD0001.", false, false},  // the platform drops the trailing dot
        {"SBCD0001 ", false, false},  // and the trailing blank
        {std::string(255, 'a'), true, false},
        {std::string(256, 'a'), false, false},
        {"CON", false, true},
        {"con.jpg", false, true},
        {"Nul.txt.jpg", false, true},
        {"PRN", false, true},
        {"AUX .jpg", false, true},
        {"COM1", false, true},
        {"com9.jpg", false, true},
        {"LPT1.jpg", false, true},
        {"COM\xB9.jpg", false, true},  // superscript one
        {"COM0.jpg", true, false},
        {"COM10.jpg", true, false},
        {"CONSOLE.jpg", true, false},
        {"SNUL.jpg", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeFileName(c.name), c.safe) << c.name;
        EXPECT_EQ(IsReservedDeviceName(c.name), c.device) << c.name;
    }
}

}  // namespace
}  // namespace vx::test
