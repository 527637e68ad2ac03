// JpegDecoder through its public interface: the header, the pixels of small
// streams whose values can be worked out by hand, the markers it steps over,
// the streams it refuses, memory failure and files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "jpeg/jpeg_decoder.h"
#include "tests/jpeg/literal_decoder.h"
#include "tests/jpeg/stream_builder.h"

namespace vx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A block whose only nonzero coefficient is the DC at index 0, which decodes to a uniform 8 x 8
// area.
Block Dc(int dc) {
    Block b{};
    b[0] = dc;
    return b;
}

// MCUs of uniform blocks: Y0 and Y1 with `y`, Cb and Cr with `cb` and `cr` (DC values).
std::vector<Block> UniformMcus(int count, int y, int cb = 0, int cr = 0) {
    // Each MCU is four blocks in scan order, two luminance blocks side by side then one of each
    // chroma, so a 16 x 8 picture takes one MCU and `count` must be the number of MCUs in the
    // frame.
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i) {
        for (int dc : {y, y, cb, cr}) {
            blocks.push_back(Dc(dc));
        }
    }
    return blocks;
}

// Uses a decoder with its default memory and copies biSizeImage bytes out before the decoder,
// which owns the rows, goes away; a failed decode gives an empty vector, and `status` receives the
// decoder's status either way.
Bytes Decode(const Bytes& stream, JpegStatus* status = nullptr) {
    JpegDecoder decoder;
    const std::uint8_t* rows =
        decoder.DecodeMemory(stream.data(), static_cast<std::uint32_t>(stream.size()));
    if (status != nullptr) {
        *status = decoder.status();
    }
    if (rows == nullptr) {
        return {};
    }
    return Bytes(rows, rows + decoder.header().biSizeImage);
}

// The pixel at (x, y) from the top-left, in bottom-up rows of `width` pixels.
std::array<int, 3> PixelAt(const Bytes& rows, int width, int height, int x, int y) {
    // Rows hold 3 bytes per pixel with no padding, which holds for the widths used here (multiples
    // of 16, so rows are multiples of 48 bytes); for 16 x 8, pixel (0, 0) is picture row 0, buffer
    // row 7, at byte (7 * 16 + 0) * 3 = 336. Bytes come back in stored order.
    const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
    return {rows.at(at), rows.at(at + 1), rows.at(at + 2)};
}

// Blocks filled with a pattern, as memory with any contents could be.
void* GarbageAllocate(std::size_t bytes) {
    // Leaves every byte at 0xA5, so a decoder that counts on zeroed memory shows wrong pixels
    // instead of passing by luck.
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        std::memset(block, 0xA5, bytes);
    }
    return block;
}
const JpegMemory kGarbageMemory{&GarbageAllocate, &std::free};

TEST(JpegDecoderHeader, FrameEnlargedToWholeMcus) {
    // Sides are rounded up to whole 16 x 8 MCUs: 100 x 75 becomes 7 * 16 = 112 by 10 * 8 = 80, and
    // 1 x 1 becomes a single 16 x 8 MCU.
    const struct {
        int width, height, frameWidth, frameHeight;
    } cases[] = {
        {16, 8, 16, 8}, {100, 75, 112, 80}, {33, 17, 48, 24}, {640, 480, 640, 480}, {1, 1, 16, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // One uniform MCU for each MCU of the frame: 112 / 16 * (80 / 8) = 70 for the 100 x 75
        // case.
        const Bytes stream = BuildPicture(c.width, c.height,
                                          UniformMcus(c.frameWidth / 16 * (c.frameHeight / 8), 0));
        // Garbage memory, so the all-grey check proves that the scan wrote each byte, padding
        // columns and rows included.
        JpegDecoder decoder(kGarbageMemory);
        const std::uint8_t* rows =
            decoder.DecodeMemory(stream.data(), static_cast<std::uint32_t>(stream.size()));
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows, decoder.pixels());
        EXPECT_EQ(decoder.status(), JpegStatus::Ok);
        // The scan writes every pixel of the frame, padding included: grey here.
        const std::size_t bytes = static_cast<std::size_t>(c.frameWidth) * c.frameHeight * 3;
        // DC 0 gives sample 0, and the level shift of 128 makes grey in all three channels.
        EXPECT_TRUE(std::all_of(rows, rows + bytes, [](std::uint8_t v) { return v == 128; }));
        BitmapInfoHeader expected;
        expected.biWidth = c.frameWidth;
        expected.biHeight = c.frameHeight;
        // No row padding is counted: a frame width that is a multiple of 16 gives rows of a
        // multiple of 48 bytes.
        expected.biSizeImage = static_cast<std::uint32_t>(c.frameWidth * c.frameHeight * 3);
        expected.biXPelsPerMeter = 2835;
        expected.biYPelsPerMeter = 2835;
        // The whole header is compared, so every field not set above must keep its
        // BitmapInfoHeader default.
        EXPECT_EQ(decoder.header(), expected);
    }
}

// Uniform blocks: a DC of d gives the sample floor(d / 8 + 1/2) before the level shift.
TEST(JpegDecoderPixels, UniformBlocksGiveWorkedOutColours) {
    // By the rule above, dc 976 gives Y 122, 250 after the shift, and Cr DC 800 gives 100, so Cr -
    // 128 = 100 takes 71 from green and pushes red past 255, where it is limited; Cb DC -80 gives
    // Cb - 128 = -10, lowering blue by 17 and raising green by 3 after truncation toward zero; DC
    // -1024 gives sample -128, 0 after the shift, and Cr - 128 = -128 leaves red and blue at 0 and
    // green at 91.
    const struct {
        const char* name;
        int y, cb, cr;
        std::array<int, 3> bgr;
    } cases[] = {
        {"grey", 0, 0, 0, {128, 128, 128}},
        {"dc 100 gives 13, 141 after the level shift", 100, 0, 0, {141, 141, 141}},
        {"red limited: Y 250, Cr 228", 976, 0, 800, {250, 250 - 71, 255}},
        {"blue product truncated toward zero", 0, -80, 0, {128 - 17, 128 + 3, 128}},
        {"limited at zero: Y 0, Cr 0", -1024, 0, -1024, {0, 91, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rows = Decode(BuildPicture(16, 8, UniformMcus(1, c.y, c.cb, c.cr)));
        ASSERT_EQ(rows.size(), 16u * 8 * 3);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The chroma of one MCU covers both luminance blocks, so every pixel has the same
                // colour.
                ASSERT_EQ(PixelAt(rows, 16, 8, x, y), c.bgr) << "at " << x << "," << y;
            }
        }
    }
}

TEST(JpegDecoderPixels, DcPredictionSharedByBothLuminanceBlocksAndCarriedAcrossMcus) {
    // Left Y DC 160 (sample 20), right 320 (40): the right block is coded as a
    // difference to the left one. The second MCU repeats the values, so its
    // first difference is 160 - 320 and its chroma differences are 0 (size 0).
    const std::vector<Block> blocks = {Dc(160), Dc(320), Dc(80), Dc(-80),
                                       Dc(160), Dc(320), Dc(80), Dc(-80)};
    // 32 x 8: two MCUs side by side.
    const Bytes rows = Decode(BuildPicture(32, 8, blocks));
    ASSERT_FALSE(rows.empty());
    // x = 3 and x = 12 fall in the left and right luminance blocks of each 16-pixel MCU, and row 4
    // lies inside both; Y 148 and 168 are samples 20 and 40 plus 128.
    for (int mcu = 0; mcu < 2; ++mcu) {
        SCOPED_TRACE(mcu);
        // Cb - 128 = 10, Cr - 128 = -10.
        EXPECT_EQ(PixelAt(rows, 32, 8, 16 * mcu + 3, 4),
                  (std::array<int, 3>{148 + 17, 148 - 3 + 7, 148 - 14}));
        EXPECT_EQ(PixelAt(rows, 32, 8, 16 * mcu + 12, 4),
                  (std::array<int, 3>{168 + 17, 168 - 3 + 7, 168 - 14}));
    }
}

TEST(JpegDecoderPixels, McusPlacedLeftToRightTopToBottomInBottomUpRows) {
    // A 32 x 16 picture: four MCUs with Y samples 10, 20, 30, 40 before the level shift.
    std::vector<Block> blocks;
    // Each MCU gets one level for both luminance blocks and grey chroma, so blue equals the
    // shifted Y: 80 / 8 = 10 gives 138, up to 320 / 8 = 40 giving 168.
    for (int level : {80, 160, 240, 320}) {
        for (int dc : {level, level, 0, 0}) {
            blocks.push_back(Dc(dc));
        }
    }
    const Bytes rows = Decode(BuildPicture(32, 16, blocks));
    ASSERT_EQ(rows.size(), 32u * 16 * 3);
    // Indexed [picture row band][MCU column]: the first two MCUs fill the top band, left to right.
    const int expected[2][2] = {{138, 148}, {158, 168}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Buffer row 0 is the picture's bottom row.
            const std::size_t at = (static_cast<std::size_t>(15 - y) * 32 + x) * 3;
            // Only the first byte is checked; with chroma at 0 all three channels are equal.
            ASSERT_EQ(rows[at], expected[y / 8][x / 16]) << x << "," << y;
        }
    }
}

TEST(JpegDecoderPixels, TopRowOfSingleMcuGoesToLastBufferRow) {
    // One vertical cosine: row frequency 1 (zig-zag index 2), so the top and the
    // bottom picture rows differ.
    Block y{};
    // Index 2 in zig-zag order is natural index 8 (row 1, column 0), the entry set in `samples`
    // below.
    y[2] = 40;
    const Bytes rows = Decode(BuildPicture(16, 8, {y, y, Dc(0), Dc(0)}));
    ASSERT_EQ(rows.size(), 16u * 8 * 3);
    std::int32_t samples[64] = {};
    samples[8] = 40;
    // Reference inverse DCT of the same coefficient in natural order; adding 128 gives the
    // expected picture rows.
    test::LiteralInverseDct(samples);
    // Were the top and bottom rows equal, a vertically flipped picture would pass this test
    // unnoticed.
    EXPECT_NE(samples[0], samples[56]);
    for (int r = 0; r < 8; ++r) {
        // (7 - r) * 48 is the first pixel of buffer row 7 - r in rows of 16 pixels, 48 bytes; its
        // first byte equals the shifted sample since chroma is 0.
        EXPECT_EQ(rows[(7 - r) * 48], samples[8 * r] + 128) << "picture row " << r;
    }
}

TEST(JpegDecoderPixels, EndOfBlockAndSixteenZerosEndBlocks) {
    // A block whose last coefficients are coded with sixteen zeros at k = 48 and
    // nothing after it, against the same block coded with an end of block.
    const test::EntropyCoder luma(test::LumaDcTable(), test::LumaAcTable());
    const test::EntropyCoder chroma(test::ChromaDcTable(), test::ChromaAcTable());
    // Builds the same 16 x 8 one-MCU stream either way; a run of r zeros then a value puts the
    // value r + 1 past the last index, so runs 0, 15, 15 and 13 give k = 1, 17, 33 and 47.
    auto stream = [&](bool sixteenZeros) {
        test::BitWriter w;
        luma.PutDcDifference(w, 40);
        luma.PutAc(w, 0, 5);    // k = 1
        luma.PutAc(w, 15, -3);  // k = 17
        luma.PutAc(w, 15, 2);   // k = 33
        luma.PutAc(w, 13, 7);   // k = 47
        // After k = 47 the sixteen zeros fill the block to its last coefficient, so the block is
        // complete and the decoder must start the next one there.
        if (sixteenZeros) {
            luma.PutSixteenZeros(w);  // k = 48 .. 63
        } else {
            luma.PutEndOfBlock(w);
        }
        // A difference of 0 repeats the previous luminance DC, so the second block is Dc(40).
        luma.PutDcDifference(w, 0);
        luma.PutEndOfBlock(w);
        for (int i = 0; i < 2; ++i) {
            chroma.PutDcDifference(w, 0);
            chroma.PutEndOfBlock(w);
        }
        StreamBuilder s;
        // Quantisation tables of 1 make the decoded coefficients equal the coded values.
        s.Soi().DqtFlat(0, 1).DqtFlat(1, 1).Sof0(16, 8).DefaultTables().Sos().Raw(w.Finish()).Eoi();
        return s.bytes();
    };
    const Bytes withEob = Decode(stream(false));
    const Bytes withZeros = Decode(stream(true));
    ASSERT_FALSE(withEob.empty());
    EXPECT_EQ(withEob, withZeros);
    Block expected{};
    expected[0] = 40;
    expected[1] = 5;
    expected[17] = -3;
    expected[33] = 2;
    expected[47] = 7;
    // Both endings also equal the picture built from the same coefficients by BuildPicture.
    EXPECT_EQ(withEob, Decode(BuildPicture(16, 8, {expected, Dc(40), Dc(0), Dc(0)})));
}

// Streams that must decode exactly as the plain one does.
TEST(JpegDecoderMarkers, SkippedAndRepeatedSegmentsLeaveThePictureUnchanged) {
    // Distinct nonzero DCs in all four blocks, so a table or component mix-up would change the
    // picture.
    const std::vector<Block> blocks = {Dc(300), Dc(-200), Dc(50), Dc(-70)};
    const Bytes plain = Decode(BuildPicture(16, 8, blocks));
    ASSERT_FALSE(plain.empty());
    // Appends the entropy data of `blocks` and EOI to a header built by a case.
    auto withTail = [&](StreamBuilder s) { return s.Mcus(blocks).Eoi().bytes(); };
    auto head = [] { return StreamBuilder().Soi(); };
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"APP1 of length 2", withTail(head()
                                          .Segment(0xE1, {})
                                          .DqtFlat(0, 1)
                                          .DqtFlat(1, 1)
                                          .Sof0(16, 8)
                                          .DefaultTables()
                                          .Sos())},
        {"APP1 of 1000 bytes holding FF D9", withTail(head()
                                                          .Segment(0xE1, Bytes(998, 0xFF))
                                                          .DqtFlat(0, 1)
                                                          .DqtFlat(1, 1)
                                                          .Sof0(16, 8)
                                                          .DefaultTables()
                                                          .Sos())},
        {"APP14, COM, DRI and DNL", withTail(head()
                                                 .Segment(0xEE, {1, 2})
                                                 .Segment(0xFE, {'h', 'i'})
                                                 .Segment(0xDD, {0, 4})
                                                 .DqtFlat(0, 1)
                                                 .DqtFlat(1, 1)
                                                 .Sof0(16, 8)
                                                 .Segment(0xDC, {0, 8})
                                                 .DefaultTables()
                                                 .Sos())},
        {"two tables in one DQT",
         [&] {
             StreamBuilder s = head();
             // One DQT segment: each table is its number byte followed by 64 entries of 1, table 0
             // then table 1.
             Bytes payload = {0};
             payload.insert(payload.end(), 64, 1);
             payload.push_back(1);
             payload.insert(payload.end(), 64, 1);
             s.Segment(0xDB, payload).Sof0(16, 8).DefaultTables().Sos();
             return withTail(s);
         }()},
        {"four tables in one DHT",
         [&] {
             StreamBuilder s = head();
             s.DqtFlat(0, 1).DqtFlat(1, 1).Sof0(16, 8);
             Bytes payload;
             const std::pair<int, test::HuffmanTableBytes> tables[] = {
                 {0x00, test::LumaDcTable()},
                 {0x01, test::ChromaDcTable()},
                 {0x10, test::LumaAcTable()},
                 {0x11, test::ChromaAcTable()}};
             // Each table in the payload is its class-and-number byte (high four bits the class, 0
             // DC and 1 AC; low four bits the number), then its code counts and its symbols.
             for (const auto& [id, huffman] : tables) {
                 payload.push_back(static_cast<std::uint8_t>(id));
                 payload.insert(payload.end(), huffman.counts.begin(), huffman.counts.end());
                 payload.insert(payload.end(), huffman.symbols.begin(), huffman.symbols.end());
             }
             s.Segment(0xC4, payload).Sos();
             return withTail(s);
         }()},
        {"a second DHT for DC 0 replaces the first", withTail(head()
                                                                  .DqtFlat(0, 1)
                                                                  .DqtFlat(1, 1)
                                                                  .Sof0(16, 8)
                                                                  .Dht(0, 0, test::ChromaDcTable())
                                                                  .DefaultTables()
                                                                  .Sos())},
        {"tables after the frame header and a repeated SOF0",
         withTail(
             head().Sof0(640, 480).Sof0(16, 8).DefaultTables().DqtFlat(0, 1).DqtFlat(1, 1).Sos())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each stream must give the same bytes as the plain one: the 1000-byte APP1 has to be
        // skipped by its length rather than stopping at the FF D9 inside it, and a later DHT or
        // SOF0 takes the place of the earlier one.
        EXPECT_EQ(Decode(c.stream), plain);
    }
}

TEST(JpegDecoderMarkers, EntropyDataStartingWithStuffedFFIsDecodedFromThatByte) {
    // A luminance DC of size 11 starts with eight one bits: the data begins FF 00.
    const Bytes stream = BuildPicture(16, 8, {Dc(2047), Dc(0), Dc(0), Dc(0)});
    std::size_t data = 0;
    // Finds the SOS marker; its length field counts itself but not the marker, so the entropy data
    // starts at marker + 2 + length.
    for (std::size_t i = 0; i + 1 < stream.size(); ++i) {
        if (stream[i] == 0xFF && stream[i + 1] == 0xDA) {
            data = i + 2 + ((stream[i + 2] << 8) | stream[i + 3]);
        }
    }
    ASSERT_EQ(stream.at(data), 0xFF);
    ASSERT_EQ(stream.at(data + 1), 0x00);
    const Bytes rows = Decode(stream);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(PixelAt(rows, 16, 8, 0, 0),
              (std::array<int, 3>{255, 255, 255}));  // 256 + 128, limited
    // The right block is coded as the difference 0 - 2047 and decodes to sample 0, grey.
    EXPECT_EQ(PixelAt(rows, 16, 8, 15, 7), (std::array<int, 3>{128, 128, 128}));
}

// A stream of the camera's kind assembled from parts, any of which a case replaces.
struct Parts {
    Bytes soi = {0xFF, 0xD8};
    // Quantisation tables of 2 and 3, so both tables affect the result.
    Bytes dqt = StreamBuilder().DqtFlat(0, 2).DqtFlat(1, 3).bytes();
    // 32 x 8: two MCUs.
    Bytes sof = StreamBuilder().Sof0(32, 8).bytes();
    Bytes dht = StreamBuilder().DefaultTables().bytes();
    Bytes sos = StreamBuilder().Sos().bytes();
    // Eight blocks for the two MCUs, each with a different DC, so every component and table shows
    // in the pixels.
    Bytes data = StreamBuilder()
                     .Mcus({Dc(100), Dc(20), Dc(30), Dc(40), Dc(50), Dc(60), Dc(70), Dc(80)})
                     .bytes();
    Bytes eoi = {0xFF, 0xD9};

    // Concatenates the parts in stream order; a cleared part simply drops out.
    Bytes Join() const {
        Bytes out;
        for (const Bytes* part : {&soi, &dqt, &sof, &dht, &sos, &data, &eoi}) {
            out.insert(out.end(), part->begin(), part->end());
        }
        return out;
    }
};

// A SOF0 segment with a hand-written payload: precision, height and width (two bytes each, high
// first), the component count, then identifier, sampling byte and quantisation table for each
// component. The accepted form is 1/0x21/0, 2/0x11/1, 3/0x11/1, and each case below changes one of
// these.
Bytes Sof(std::vector<std::uint8_t> payload) {
    return StreamBuilder().Segment(0xC0, payload).bytes();
}

TEST(JpegDecoderRefuses, StreamsOutsideTheSubsetOrBroken) {
    // The unchanged parts decode, so each refusal below comes from its one change.
    ASSERT_FALSE(Decode(Parts().Join()).empty());
    const test::EntropyCoder luma(test::LumaDcTable(), test::LumaAcTable());
    const struct {
        const char* name;
        std::function<void(Parts&)> change;
    } cases[] = {
        {"no SOF0", [](Parts& p) { p.sof.clear(); }},
        {"no DQT", [](Parts& p) { p.dqt.clear(); }},
        {"no DHT", [](Parts& p) { p.dht.clear(); }},
        {"AC table 1 missing",
         [](Parts& p) {
             // Dht takes class, number and table: only DC 0, AC 0 and DC 1 are defined here.
             p.dht = StreamBuilder()
                         .Dht(0, 0, test::LumaDcTable())
                         .Dht(1, 0, test::LumaAcTable())
                         .Dht(0, 1, test::ChromaDcTable())
                         .bytes();
         }},
        {"quantisation table 1 missing",
         [](Parts& p) { p.dqt = StreamBuilder().DqtFlat(0, 2).bytes(); }},
        {"no SOS", [](Parts& p) { p.sos.clear(); }},
        {"SOI again after the tables",
         [](Parts& p) {
             // SOI placed just before SOS.
             p.sos.insert(p.sos.begin(), {0xFF, 0xD8});
         }},
        {"SOF2 before the scan", [](Parts& p) { p.sof[1] = 0xC2; }},
        {"RST0 before the scan",
         [](Parts& p) {
             p.sos.insert(p.sos.begin(), {0xFF, 0xD0});
         }},
        {"APP15 before the scan",
         [](Parts& p) {
             // An APP15 segment of length 2, refused where APP1 and APP14 are stepped over.
             p.dqt.insert(p.dqt.begin(), {0xFF, 0xEF, 0, 2});
         }},
        {"fill byte before a marker", [](Parts& p) { p.dqt.insert(p.dqt.begin(), 0xFF); }},
        {"garbage between segments", [](Parts& p) { p.dqt.insert(p.dqt.begin(), 0x00); }},
        {"component identifier 0",
         [](Parts& p) {
             // Identifier 0 for the first component.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 0, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1});
         }},
        {"component identifier 4",
         [](Parts& p) {
             // Identifier 4 for the last component.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x21, 0, 2, 0x11, 1, 4, 0x11, 1});
         }},
        {"quantisation table number 2 in SOF0",
         [](Parts& p) {
             // The second component names quantisation table 2.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x21, 0, 2, 0x11, 2, 3, 0x11, 1});
         }},
        {"one component",
         [](Parts& p) {
             p.sof = Sof({8, 0, 8, 0, 32, 1, 1, 0x21, 0});
         }},
        {"four components",
         [](Parts& p) {
             p.sof = Sof({8, 0, 8, 0, 32, 4, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1, 4, 0x11, 1});
         }},
        {"SOF0 shorter than its components",
         [](Parts& p) {
             // Three components announced, but the last one ends before its table byte.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11});
         }},
        {"width 0", [](Parts& p) { p.sof = StreamBuilder().Sof0(0, 8).bytes(); }},
        {"height 0", [](Parts& p) { p.sof = StreamBuilder().Sof0(32, 0).bytes(); }},
        {"width above the limit",
         [](Parts& p) { p.sof = StreamBuilder().Sof0(JpegDecoder::kMaxFrameSide + 1, 8).bytes(); }},
        {"height above the limit",
         [](Parts& p) {
             p.sof = StreamBuilder().Sof0(32, JpegDecoder::kMaxFrameSide + 1).bytes();
         }},
        {"4:2:0 sampling",
         [](Parts& p) {
             // Luminance sampled 0x22 instead of 0x21.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
         }},
        {"4:4:4 sampling",
         [](Parts& p) {
             // Luminance sampled 0x11, the same as chroma.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
         }},
        {"chroma sampled 2 x 1",
         [](Parts& p) {
             // Cb sampled 0x21 like luminance.
             p.sof = Sof({8, 0, 8, 0, 32, 3, 1, 0x21, 0, 2, 0x21, 1, 3, 0x11, 1});
         }},
        {"DHT class 2",
         [](Parts& p) { p.dht = StreamBuilder().Dht(2, 0, test::LumaDcTable()).bytes(); }},
        {"DHT number 2",
         [](Parts& p) { p.dht = StreamBuilder().Dht(0, 2, test::LumaDcTable()).bytes(); }},
        {"DHT symbols past the segment",
         [](Parts& p) {
             // The counts announce three codes of length 2, but only two symbol bytes follow.
             p.dht =
                 StreamBuilder()
                     .Segment(0xC4, {0x00, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2})
                     .bytes();
         }},
        {"DQT number 2",
         [](Parts& p) {
             // A third table, numbered 2.
             p.dqt = StreamBuilder().DqtFlat(0, 2).DqtFlat(1, 3).DqtFlat(2, 3).bytes();
         }},
        {"16-bit DQT",
         [](Parts& p) { p.dqt = StreamBuilder().DqtFlat(0, 2).DqtFlat(0x11, 3).bytes(); }},
        {"DQT shorter than its table", [](Parts& p) { p.dqt[3] -= 1; }},
        {"scan selects DC table 2",
         [](Parts& p) { p.sos = StreamBuilder().Sos(0x00, 0x21, 0x11).bytes(); }},
        {"scan selects AC table 3",
         [](Parts& p) { p.sos = StreamBuilder().Sos(0x00, 0x11, 0x13).bytes(); }},
        {"SOS too short for three selectors",
         [](Parts& p) {
             // Announces three components but carries two selectors.
             p.sos = StreamBuilder().Segment(0xDA, {3, 1, 0, 2, 0x11}).bytes();
         }},
        {"segment length past the end",
         [](Parts& p) {
             p.sos.clear();
             p.data.clear();
             // An APP1 length of 256 with only three bytes after it, at the end of the stream.
             p.eoi = {0xFF, 0xE1, 0x01, 0x00, 1, 2, 3};
         }},
        {"segment length below 2",
         [](Parts& p) {
             // Length 1, less than the two bytes the length field itself takes.
             p.dqt.insert(p.dqt.begin(), {0xFF, 0xE1, 0x00, 0x01});
         }},
        {"run carries k past 63",
         [&](Parts& p) {
             test::BitWriter w;
             luma.PutDcDifference(w, 1);
             luma.PutAc(w, 15, 1);  // at k = 16
             luma.PutAc(w, 15, 1);  // at k = 32
             luma.PutAc(w, 15, 1);  // at k = 48
             luma.PutAc(w, 15, 1);  // at k = 64: past the block
             p.data = w.Finish();
         }},
        {"sixteen zeros at k = 50",
         [&](Parts& p) {
             // Values at k = 1 .. 49; sixteen zeros would then need k = 50 .. 65, beyond the last
             // coefficient 63.
             test::BitWriter w;
             luma.PutDcDifference(w, 1);
             for (int k = 1; k < 50; ++k) {
                 luma.PutAc(w, 0, 1);
             }
             luma.PutSixteenZeros(w);
             p.data = w.Finish();
         }},
        {"entropy data cut short",
         [](Parts& p) {
             // Half the entropy data and no EOI.
             p.data.resize(p.data.size() / 2);
             p.eoi.clear();
         }},
        {"entropy data cut short before EOI", [](Parts& p) { p.data.resize(p.data.size() / 2); }},
        {"code that no table row holds", [](Parts& p) { p.data.assign(p.data.size(), 0xFF); }},
        {"DC size above 16",
         [](Parts& p) {
             test::HuffmanTableBytes dc = test::LumaDcTable();
             dc.symbols[0] = 17;  // the one code of length 2, "00"
             p.dht = StreamBuilder()
                         .Dht(0, 0, dc)
                         .Dht(1, 0, test::LumaAcTable())
                         .Dht(0, 1, test::ChromaDcTable())
                         .Dht(1, 1, test::ChromaAcTable())
                         .bytes();
             // Zero bytes read as repeated "00" codes, so the first DC already has size 17.
             p.data.assign(40, 0x00);
         }},
        {"no SOI", [](Parts& p) { p.soi.clear(); }},
        {"EOI first",
         [](Parts& p) {
             p.soi = {0xFF, 0xD9};
         }},
        {"ends before SOF0",
         [](Parts& p) {
             // Only SOI and DQT remain.
             p.sof.clear();
             p.dht.clear();
             p.sos.clear();
             p.data.clear();
             p.eoi.clear();
         }},
    };
    // A fresh Parts for each case, so no change carries over to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts;
        c.change(parts);
        const Bytes stream = parts.Join();
        JpegStatus status = JpegStatus::Ok;
        EXPECT_TRUE(Decode(stream, &status).empty());
        // Every broken or unsupported stream reports NotDecodable, never another status.
        EXPECT_EQ(status, JpegStatus::NotDecodable);
        // The literal definition, with the same decisions, agrees.
        EXPECT_FALSE(
            test::LiteralDecodeMemory(stream.data(), static_cast<std::uint32_t>(stream.size())).ok);
    }
}

TEST(JpegDecoderRefuses, NullTooShortOrTooLongInput) {
    JpegDecoder decoder;
    const std::uint8_t soi[] = {0xFF, 0xD8};
    // A length above the limit is refused before anything past it is read.
    EXPECT_EQ(decoder.DecodeMemory(soi, 0x40000001), nullptr);
    EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
    // Null data with a nonzero length.
    EXPECT_EQ(decoder.DecodeMemory(nullptr, 100), nullptr);
    EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
    // One byte, and then SOI alone with nothing after it, are both refused.
    EXPECT_EQ(decoder.DecodeMemory(soi, 1), nullptr);
    EXPECT_EQ(decoder.DecodeMemory(soi, 2), nullptr);
    EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
}

// A stream that ends, or meets EOI, after the frame header but before any scan
// yields the frame's size in black, as the camera software always did; memory
// that came with other contents is cleared.
TEST(JpegDecoderPixels, StreamEndingBeforeTheScanGivesABlackFrame) {
    // SOI, tables and frame header only; withEoi adds an EOI right after them.
    Parts ending;
    ending.sos.clear();
    ending.data.clear();
    ending.eoi.clear();
    Parts withEoi = ending;
    withEoi.eoi = {0xFF, 0xD9};
    for (const Parts& p : {ending, withEoi}) {
        const Bytes stream = p.Join();
        // Garbage memory, so the zeros below come from the decoder clearing the rows.
        JpegDecoder decoder(kGarbageMemory);
        const std::uint8_t* rows =
            decoder.DecodeMemory(stream.data(), static_cast<std::uint32_t>(stream.size()));
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(decoder.status(), JpegStatus::Ok);
        // 32 * 8 * 3 = 768 zero bytes.
        EXPECT_EQ(Bytes(rows, rows + decoder.header().biSizeImage), Bytes(32 * 8 * 3, 0));
    }
}

// Decoding into the caller's memory: the rows DecodeMemory gives, written inside
// the block the caller hands over and nowhere else, which the decoder does not
// release; the header is known when the block is asked for. DecodeToDib gives the
// same rows in a DibImage.
TEST(JpegDecoderInto, WritesTheRowsIntoTheCallersMemoryOnly) {
    for (const char* name : {"/small_100x75_q90.jpg", "/odd_33x17_q85.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes stream = ReadFileBytes(std::string(VX_JPEG_FIXTURES) + name);
        const auto length = static_cast<std::uint32_t>(stream.size());
        // The rows of a plain decode are the reference.
        const Bytes expected = Decode(stream);
        ASSERT_FALSE(expected.empty());
        constexpr std::size_t kGuard = 32;
        // 32 guard bytes of 0xA5 on each side of the space the rows need.
        Bytes memory(expected.size() + 2 * kGuard, 0xA5);
        int calls = 0;
        BitmapInfoHeader asked;
        JpegDecoder decoder;
        // The callback gets the header and returns where the rows go.
        ASSERT_TRUE(decoder.DecodeMemoryInto(stream.data(), length, [&](const BitmapInfoHeader& h) {
            ++calls;
            asked = h;
            return memory.data() + kGuard;
        }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(asked.biSizeImage, expected.size());
        EXPECT_EQ(asked.biWidth, decoder.header().biWidth);
        EXPECT_EQ(asked.biHeight, decoder.header().biHeight);
        // pixels() points into the caller's memory rather than at a copy.
        EXPECT_EQ(decoder.pixels(), memory.data() + kGuard);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin() + kGuard));
        EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + kGuard,
                                [](std::uint8_t b) { return b == 0xA5; }));
        EXPECT_TRUE(std::all_of(memory.end() - kGuard, memory.end(),
                                [](std::uint8_t b) { return b == 0xA5; }));

        // DecodeToDib with the same decoder gives the same rows inside a DibImage whose header
        // carries the decoder's size and resolution.
        const std::optional<DibImage> image = DecodeToDib(decoder, stream.data(), length);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), decoder.header().biWidth);
        EXPECT_EQ(image->height(), decoder.header().biHeight);
        EXPECT_EQ(image->header().biSizeImage, expected.size());
        EXPECT_EQ(image->header().biXPelsPerMeter, 2835);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->pixels()));
    }
}

// A block refused by the caller fails the decode as memory would; a broken stream
// fails; a stream ending before its scan clears the caller's block to black.
TEST(JpegDecoderInto, RefusedBlocksBrokenStreamsAndBlackFrames) {
    const Bytes stream = Parts().Join();
    const auto length = static_cast<std::uint32_t>(stream.size());
    JpegDecoder decoder;
    // A callback that returns null makes the decode fail with NoMemory, as a failed allocation
    // does.
    EXPECT_FALSE(decoder.DecodeMemoryInto(stream.data(), length,
                                          [](const BitmapInfoHeader&) { return nullptr; }));
    EXPECT_EQ(decoder.status(), JpegStatus::NoMemory);

    Bytes memory(32 * 8 * 3, 0xA5);
    // Hands out the block only when the size asked for is the 768 bytes of a 32 x 8 frame.
    auto block = [&memory](const BitmapInfoHeader& h) {
        return h.biSizeImage == memory.size() ? memory.data() : nullptr;
    };
    // Dropping the last 6 bytes takes EOI and the end of the entropy data, so the stream is
    // NotDecodable, and afterwards pixels() is null rather than pointing into the caller's block.
    EXPECT_FALSE(decoder.DecodeMemoryInto(stream.data(), length - 6, block));
    EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
    EXPECT_EQ(decoder.pixels(), nullptr);
    EXPECT_FALSE(DecodeToDib(decoder, stream.data(), length - 6).has_value());

    // Keeps SOI, tables, frame header and EOI, with no scan.
    Parts ending;
    ending.sos.clear();
    ending.data.clear();
    const Bytes black = ending.Join();
    ASSERT_TRUE(
        decoder.DecodeMemoryInto(black.data(), static_cast<std::uint32_t>(black.size()), block));
    // All 768 bytes are zero, including any the failed decode above may have written.
    EXPECT_EQ(memory, Bytes(memory.size(), 0));
}

// Allocations counted; the one numbered `failAt` (from 1) fails.
struct CountingMemory {
    // Shared by the plain function pointers Allocate and Release; Make resets both before each
    // decoder.
    static inline int count = 0;
    static inline int failAt = 0;
    static void* Allocate(std::size_t bytes) {
        // count is 1 at the first allocation, so failAt 0 never fails; calloc gives zeroed blocks.
        return ++count == failAt ? nullptr : std::calloc(bytes, 1);
    }
    static void Release(void* block) { std::free(block); }
    static JpegMemory Make(int fail) {
        count = 0;
        failAt = fail;
        return {&Allocate, &Release};
    }
};

class TempFile {
  public:
    explicit TempFile(const Bytes& bytes) {
        // Test cases run in parallel processes: a random name keeps their files apart.
        path_ = (std::filesystem::temp_directory_path() /
                 ("vx_jpeg_test_" + std::to_string(std::random_device()()) + ".jpg"))
                    .string();
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before the test opens it.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(JpegDecoderMemory, FailedAllocationIsReportedNotFatal) {
    const Bytes stream = Parts().Join();
    {
        // Decoding from memory allocates once, for the rows; failing that allocation gives
        // NoMemory and no pixels.
        JpegDecoder decoder(CountingMemory::Make(1));  // the pixel rows
        EXPECT_EQ(decoder.DecodeMemory(stream.data(), static_cast<std::uint32_t>(stream.size())),
                  nullptr);
        EXPECT_EQ(decoder.status(), JpegStatus::NoMemory);
        EXPECT_EQ(decoder.pixels(), nullptr);
    }
    const TempFile file(stream);
    for (int failAt : {1, 2}) {  // the file buffer, then the pixel rows
        SCOPED_TRACE(failAt);
        JpegDecoder decoder(CountingMemory::Make(failAt));
        EXPECT_EQ(decoder.DecodeFile(file.path()), nullptr);
        EXPECT_EQ(decoder.status(), JpegStatus::NoMemory);
    }
    // With no failure, a file decode makes exactly two allocations.
    JpegDecoder decoder(CountingMemory::Make(0));
    EXPECT_NE(decoder.DecodeFile(file.path()), nullptr);
    EXPECT_EQ(CountingMemory::count, 2);
}

TEST(JpegDecoderFile, ReadsTheWholeFileAndReportsOpenAndReadErrors) {
    const Bytes stream = Parts().Join();
    const Bytes expected = Decode(stream);
    ASSERT_FALSE(expected.empty());
    {
        const TempFile file(stream);
        JpegDecoder decoder;
        const std::uint8_t* rows = decoder.DecodeFile(file.path());
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(Bytes(rows, rows + decoder.header().biSizeImage), expected);
    }
    JpegDecoder decoder;
    // A path that does not exist.
    EXPECT_EQ(decoder.DecodeFile("/nonexistent/vx/picture.jpg"), nullptr);
    EXPECT_EQ(decoder.status(), JpegStatus::CannotOpen);
    // A folder: Windows refuses to open it, other systems open it and refuse to read.
    EXPECT_EQ(decoder.DecodeFile(std::filesystem::temp_directory_path().string()), nullptr);
    EXPECT_TRUE(decoder.status() == JpegStatus::CannotRead ||
                decoder.status() == JpegStatus::CannotOpen);
    // An empty file opens and reads, but holds no stream: NotDecodable.
    const TempFile empty(Bytes{});
    EXPECT_EQ(decoder.DecodeFile(empty.path()), nullptr);
    EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
}

// A file is parsed on after the scan until EOI or its end; memory decoding stops
// after the scan.
TEST(JpegDecoderFile, ParsingGoesOnAfterTheScan) {
    // Whether the bit reader has taken the first byte after the data depends on
    // the data's length; these endings behave the same either way.
    const struct {
        const char* name;
        Bytes tail;
        bool fileDecodes;
    } cases[] = {
        {"EOI", {0xFF, 0xD9}, true},
        {"a second scan", {0x12, 0x34, 0x56, 0x78, 0xFF, 0xD9}, false},
        {"a broken segment", {0xFF, 0xE1, 0x40, 0x00}, false},
    };
    // Reference rows from the whole stream with its EOI.
    const Bytes expected = Decode(Parts().Join());
    ASSERT_FALSE(expected.empty());
    Parts parts;
    // EOI cleared, so each case's tail follows the entropy data directly.
    parts.eoi.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = parts.Join();
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        // Memory decoding stops after the scan, so every tail gives the reference rows.
        EXPECT_EQ(Decode(stream), expected);
        const TempFile file(stream);
        JpegDecoder decoder;
        const std::uint8_t* rows = decoder.DecodeFile(file.path());
        // A file decode reads on past the scan: EOI lets it succeed, while the bytes 12 34 56 78
        // or an APP1 whose length 0x4000 runs past the end make it fail.
        EXPECT_EQ(rows != nullptr, c.fileDecodes);
        if (rows != nullptr) {
            EXPECT_EQ(Bytes(rows, rows + decoder.header().biSizeImage), expected);
        } else {
            EXPECT_EQ(decoder.status(), JpegStatus::NotDecodable);
        }
    }
}

TEST(JpegDecoderObject, DecodingAgainStartsAfresh) {
    // A coloured 16 x 8 picture, then a grey 32 x 8 one.
    const Bytes first = BuildPicture(16, 8, UniformMcus(1, 400, 100, -100));
    const Bytes second = BuildPicture(32, 8, UniformMcus(2, -300));
    JpegDecoder reused;
    ASSERT_NE(reused.DecodeMemory(first.data(), static_cast<std::uint32_t>(first.size())), nullptr);
    // Three bytes cannot hold a stream; the failure also drops the rows of the first decode.
    EXPECT_EQ(reused.DecodeMemory(second.data(), 3), nullptr);
    EXPECT_EQ(reused.pixels(), nullptr);
    const std::uint8_t* rows =
        reused.DecodeMemory(second.data(), static_cast<std::uint32_t>(second.size()));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(reused.header().biWidth, 32);
    // A full decode after that gives exactly what a fresh decoder gives, with the new size in the
    // header.
    EXPECT_EQ(Bytes(rows, rows + reused.header().biSizeImage), Decode(second));
}

}  // namespace
}  // namespace vx::test
