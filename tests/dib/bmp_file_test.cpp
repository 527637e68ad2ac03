/*
 * Checks vx::WriteBmpFile, which stores a bitmap as a 14-byte file header followed by the caller's
 * info header and pixel rows, and reports CannotCreate when the file cannot be opened. The fixture
 * gives each test one path in the temporary folder. TearDown deletes it; std::filesystem::remove
 * returns false without throwing when nothing was written. Written reads the stored bytes back for
 * comparison.
 */
#include "dib/bmp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dib/dib_image.h"
#include "dib/little_endian.h"

namespace vx::test {
namespace {

// A file name of this test process alone (test cases run in parallel processes),
// removed again whatever the test's outcome.
class WriteBmpFile : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove(path); }

    std::vector<std::uint8_t> Written() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vx_bmp_file_" + std::to_string(getpid()) + ".bmp"))
                                 .string();
};

TEST_F(WriteBmpFile, PutsTheFileHeaderBeforeTheBitmapAsItIs) {
    // Rows of 5 pixels are padded to 16 bytes: the file size counts the padding.
    std::optional<DibImage> image = DibImage::Create(5, 3, 2835);
    ASSERT_TRUE(image);
    // Every byte of the 3 x 16 row area, padding included, gets a distinct nonzero value, so a
    // dropped, moved or zeroed byte changes the comparison below.
    for (std::size_t i = 0; i < 3 * 16; ++i)
        image->pixels()[i] = static_cast<std::uint8_t>(i + 1);
    // The rows start after the 40-byte info header, which is passed separately as the struct.
    ASSERT_EQ(vx::WriteBmpFile(path, image->header(), image->bytes().subspan(40)),
              BmpWrite::Written);
    const std::vector<std::uint8_t> file = Written();

    // 14 + 40 + 48 = 102 bytes: the file header, then the whole packed block.
    ASSERT_EQ(file.size(), 14u + image->bytes().size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(ReadLe32(file.data() + 2), file.size());
    EXPECT_EQ(ReadLe32(file.data() + 6), 0u);  // reserved
    // Offset of the pixels: 14 for the file header plus 40 for the info header.
    EXPECT_EQ(ReadLe32(file.data() + 10), 54u);
    // Everything after the file header equals the packed block, so the header struct was written
    // back as the same 40 bytes.
    EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), image->bytes().begin()));
}

TEST_F(WriteBmpFile, SaysWhenTheFileCannotBeCreated) {
    const std::string inMissingFolder = path + ".missing/image.bmp";
    const std::uint8_t rows[4] = {};
    // The folder does not exist, so opening fails; a default header and four zero row bytes are
    // enough since nothing is meant to be written.
    EXPECT_EQ(vx::WriteBmpFile(inMissingFolder, BitmapInfoHeader{}, rows), BmpWrite::CannotCreate);
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
}

}  // namespace
}  // namespace vx::test
