// A camera file's two names: the camera's own bytes, and the name the catalogue, the
// labels and the saved files use.

#include "camera/picture_names.h"

#include <gtest/gtest.h>

#include <random>
#include <map>
#include <string>

#include "catalogue/file_name_rules.h"

namespace vx::test {
namespace {

FileName8 Raw(const std::string& bytes) {
    FileName8 name{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 8), name.begin());
    return name;
}

TEST(PictureNames, UnsafeBytesAreEscapedAndTheCamerasBytesComeBack) {
    using namespace std::string_literals;
    const struct {
        std::string camera;
        std::string catalogue;
    } cases[] = {
        {"SBCD0001", "SBCD0001"},
        {"S\\..\\..\\", "S%5C..%5C..%5C"},
        {"S..     ", "S.%2E"},
        {"S/../x  ", "S%2F..%2Fx"},
        {"S:STREAM", "S%3ASTREAM"},
        {"S\\COM1  ", "S%5CCOM1"},
        {"S\\NUL.TX", "S%5CNUL.TX"},
        {"S*?*?000", "S%2A%3F%2A%3F000"},
        {"S\"<>|000", "S%22%3C%3E%7C000"},
        {"S\x01\x1F\x7F"
         "0001",
         "S%01%1F%7F0001"},
        {"S\0BCD001"s, "S%00BCD001"},
        {"SBCD001\0"s, "SBCD001%00"},
        {"SBCD000.", "SBCD000%2E"},
        {"SBCD00  ", "SBCD00"},
        {"SB CD001", "SB CD001"},
        {"S%41BCDE", "S%2541BCDE"},
        {"S\xE9\xFF"
         "BCDEF",
         "S%E9%FFBCDEF"},
    };
    for (const auto& c : cases) {
        const FileName8 camera = Raw(c.camera);
        EXPECT_EQ(CatalogueName(camera), c.catalogue) << c.catalogue;
        EXPECT_EQ(CameraFileName(c.catalogue), camera) << c.catalogue;
    }
    // Names given by hand: short ones are padded with blanks, a '%' without two hex
    // digits is itself.
    EXPECT_EQ(CameraFileName("SAB"), Raw("SAB     "));
    EXPECT_EQ(CameraFileName("S%G1%4"), Raw("S%G1%4  "));
}

// Every possible camera name gives a name that is safe as a file name, alone and with
// ".jpg", and no two camera names give the same one.
TEST(PictureNames, EveryCameraNameGivesADistinctSafeFileName) {
    std::minstd_rand random(17);
    std::map<std::string, FileName8> seen;
    for (int i = 0; i < 20000; ++i) {
        FileName8 camera;
        camera[0] = 'S';
        for (std::size_t k = 1; k < camera.size(); ++k) {
            // Mostly the troublesome bytes, so collisions would show.
            static const char kBytes[] = {'\0', ' ', '.', '\\', '/', ':', '%', 'A', '0', '\x7F'};
            camera[k] =
                random() % 4 != 0 ? kBytes[random() % sizeof kBytes] : static_cast<char>(random());
        }
        const std::string name = CatalogueName(camera);
        ASSERT_TRUE(IsSafeFileName(name)) << name;
        ASSERT_TRUE(IsSafeFileName(name + ".jpg")) << name;
        ASSERT_EQ(CameraFileName(name), camera) << name;
        const auto [earlier, fresh] = seen.emplace(name, camera);
        ASSERT_TRUE(fresh || earlier->second == camera) << "two camera names give " << name;
    }
}

}  // namespace
}  // namespace vx::test
