// The jpeg2bmp tool as developers and testers run it: a .bmp file holding exactly
// the decoder's header and rows, or exit status 1 and one line saying why.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "dib/little_endian.h"
#include "jpeg/jpeg_decoder.h"
#include "tests/jpeg/stream_builder.h"

namespace vx::test {
namespace {

// Names of files of this test process alone (tests run in parallel processes).
std::string TempName(const std::string& name) {
    // The process id in the name keeps tests running in parallel processes from sharing files.
    // RunTool puts these paths inside single quotes in a shell command, so a name must not hold a
    // quote.
    return (std::filesystem::temp_directory_path() /
            ("vx_jpeg2bmp_" + std::to_string(getpid()) + "_" + name))
        .string();
}

struct ToolRun {
    // The tool's exit code, or -1 when the tool did not exit normally, for example when a signal
    // killed it.
    int status;
    std::string errors;
};

ToolRun RunTool(const std::string& in, const std::string& out) {
    const std::string errors = TempName("errors.txt");
    // Standard error goes to its own file so the test can compare the exact reason line, apart
    // from anything on standard output.
    const std::string command =
        std::string(VX_JPEG2BMP) + " '" + in + "' '" + out + "' 2>'" + errors + "'";
    // std::system returns a wait status rather than the exit code, so WIFEXITED and WEXITSTATUS
    // decode it below.
    const int raw = std::system(command.c_str());
    std::ifstream text(errors);
    std::string line, all;
    while (std::getline(text, line)) {
        all += line + "\n";
    }
    std::remove(errors.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, all};
}

TEST(Jpeg2Bmp, WritesTheDecodedRowsBehindABitmapFileHeader) {
    const std::string in = VX_JPEG_FIXTURES "/small_100x75_q90.jpg";
    const std::string out = TempName("picture.bmp");
    const ToolRun run = RunTool(in, out);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::uint8_t> bmp = test::ReadFileBytes(out);
    std::remove(out.c_str());

    JpegDecoder decoder;
    const std::uint8_t* rows = decoder.DecodeFile(in);
    ASSERT_NE(rows, nullptr);
    const std::uint32_t size = decoder.header().biSizeImage;
    // The expected layout is a 14-byte file header, then a 40-byte info header, then the rows, so
    // the rows start at byte 54.
    ASSERT_EQ(bmp.size(), 14 + 40 + size);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Bytes 2 to 5 hold the whole file's size and bytes 10 to 13 the offset of the rows, both
    // little-endian.
    EXPECT_EQ(ReadLe32(bmp.data() + 2), bmp.size());
    EXPECT_EQ(ReadLe32(bmp.data() + 10), 54u);
    EXPECT_EQ(BitmapInfoHeader::ReadFrom(bmp.data() + 14), decoder.header());
    EXPECT_TRUE(std::equal(rows, rows + size, bmp.begin() + 54));
}

TEST(Jpeg2Bmp, FailsWithOneLineReason) {
    const std::string out = TempName("never.bmp");
    const std::string notJpeg = TempName("text.jpg");
    // The file exists but holds text, so the tool opens it and then fails on the stream, not on
    // opening.
    std::ofstream(notJpeg) << "not a picture";
    const struct {
        std::string in;
        const char* reason;
    } cases[] = {
        {"/nonexistent/vx/picture.jpg", "cannot open the input file"},
        {notJpeg, "not a JPEG stream this decoder handles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const ToolRun run = RunTool(c.in, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "jpeg2bmp: " + c.in + ": " + c.reason + "\n");
        // After a failed run the tool must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::remove(notJpeg.c_str());
}

}  // namespace
}  // namespace vx::test
