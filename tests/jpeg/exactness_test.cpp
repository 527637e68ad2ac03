// The decoder's fast paths against the literal definition: the inverse DCT on
// random blocks, the colour conversion over every value the inverse DCT can give,
// and whole decodes of the test pictures and of random coefficient streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_kernels.h"
#include "tests/jpeg/fixtures.h"
#include "tests/jpeg/literal_decoder.h"
#include "tests/jpeg/stream_builder.h"

namespace vx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned NonzeroRows(const std::int32_t* block) {
    unsigned rows = 0;
    for (int n = 0; n < 64; ++n) {
        if (block[n] != 0) {
            rows |= 1u << (n / 8);
        }
    }
    return rows;
}

// Whether the row pass's results all fit in 16 bits (the decoder then takes a
// narrower column pass).
bool RowsFitSixteenBits(const std::int32_t* block) {
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            std::uint32_t sum = 1024;
            for (int u = 0; u < 8; ++u) {
                sum += static_cast<std::uint32_t>(block[8 * r + u]) *
                       static_cast<std::uint32_t>(kIdctMatrix[i][u]);
            }
            const std::int32_t v = static_cast<std::int32_t>(sum) >> 11;
            if (v < -32768 || v > 32767) {
                return false;
            }
        }
    }
    return true;
}

// Every instruction-set path of the kernels this processor has.
class JpegKernelPath : public testing::TestWithParam<JpegPath> {
  protected:
    const JpegKernels& kernels() const { return KernelsFor(GetParam()); }
};

std::string PathName(const testing::TestParamInfo<JpegPath>& info) {
    return KernelsFor(info.param).name;
}

TEST_P(JpegKernelPath, InverseDctMatchesTheMatrixOnRandomBlocks) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> position(0, 63);
    int narrow = 0, wide = 0;
    // Kinds of block: only a DC value; the low-frequency corner; a few values
    // anywhere, small or as large as 8-bit pictures give; every value, small
    // (up to the bound of kSmallValues, half of them signed to give the largest
    // sums a row of K can), large, or hostile (sums wrap).
    for (int i = 0; i < 80000; ++i) {
        alignas(32) std::int32_t block[64] = {};
        const int kind = i % 8;
        const std::int32_t limits[8] = {0,    2047 * 255, 2000,    2047 * 255,
                                        1024, 2047 * 255, 1 << 20, INT32_MAX};
        std::uniform_int_distribution<std::int32_t> value(-limits[kind], limits[kind]);
        switch (kind) {
            case 0:
                block[0] = any(rng);
                break;
            case 1:
                for (int n = 0; n < 64; ++n) {
                    if (n / 8 < 1 + i % 4 && n % 8 < 1 + i % 5) {
                        block[n] = value(rng) >> (n % 8 + n / 8);
                    }
                }
                break;
            case 2:
            case 3:
                for (int j = 0; j < 1 + i % 5; ++j) {
                    block[position(rng)] = value(rng);
                }
                break;
            case 4:
                for (int n = 0; n < 64; ++n) {
                    block[n] = i / 8 % 2 == 0 ? (kIdctMatrix[i / 16 % 8][n % 8] >= 0 ? 1023 : -1024)
                                              : std::clamp(value(rng), -1024, 1023);
                }
                break;
            default:
                for (auto& v : block) {
                    v = value(rng);
                }
                break;
        }
        (RowsFitSixteenBits(block) ? narrow : wide)++;
        std::int32_t expected[64];
        std::memcpy(expected, block, sizeof block);
        test::LiteralInverseDct(expected);
        for (std::int32_t v : expected) {
            ASSERT_TRUE(v >= -8192 && v <= 8191);
        }
        const bool dcOnly =
            std::all_of(block + 1, block + 64, [](std::int32_t v) { return v == 0; });
        const bool small =
            std::all_of(block, block + 64, [](std::int32_t v) { return v >= -1024 && v <= 1023; });
        const unsigned flags = (dcOnly ? kDcOnly : 0) | (small ? kSmallValues : 0);
        for (unsigned mask : {NonzeroRows(block) | flags, 0xFFu}) {
            // Samples written into a wider row, as an MCU's rows are.
            std::int16_t actual[8][16];
            std::memset(actual, 0x55, sizeof actual);
            kernels().inverseDct(block, mask, actual[0] + 4, 16);
            for (int n = 0; n < 64; ++n) {
                ASSERT_EQ(actual[n / 8][4 + n % 8], expected[n])
                    << "block " << i << " kind " << kind << " mask " << mask << " sample " << n;
            }
            for (int r = 0; r < 8; ++r) {
                for (int c : {0, 1, 2, 3, 12, 13, 14, 15}) {
                    ASSERT_EQ(actual[r][c], 0x5555) << "written outside the block";
                }
            }
        }
    }
    EXPECT_GT(narrow, 20000);
    EXPECT_GT(wide, 20000);
}

struct ColourTerms {
    std::vector<int> blue, greenCb, greenCr, red;  // indexed by value + 8192
};

// The first pixel (16 r + c) of an MCU whose colours are not those of its samples
// with the products in `terms`, or -1. Hundreds of millions of pixels pass through
// here: the sanitizers watch the decoder, not this loop.
__attribute__((no_sanitize("address", "undefined"))) int FirstDifference(const std::uint8_t* out,
                                                                         const McuSamples& s,
                                                                         const ColourTerms& terms) {
    // Plain pointers and no helper calls: the sanitizers' checks would come back
    // with any function that is not inlined here.
    const int* blue = terms.blue.data() + 8192;
    const int* greenCb = terms.greenCb.data() + 8192;
    const int* greenCr = terms.greenCr.data() + 8192;
    const int* red = terms.red.data() + 8192;
    for (int p = 0; p < 128; ++p) {
        const int r = p / 16, c = p % 16;
        const int cb = s.chroma[r][c / 2], cr = s.chroma[r][8 + c / 2];
        const int y = s.luma[r][c] + 128;
        int v[3] = {y + blue[cb], y - greenCb[cb] - greenCr[cr], y + red[cr]};
        for (int i = 0; i < 3; ++i) {
            v[i] = v[i] <= 0 ? 0 : v[i] >= 255 ? 255 : v[i];
            if (out[3 * p + i] != v[i]) {
                return p;
            }
        }
    }
    return -1;
}

// Every chroma value the inverse DCT can produce (-8192..8191, that is Cb - 128 and
// Cr - 128) with every luminance value it can produce, for each product: Cb with
// the blue and green products (Cr fixed), Cr with the red and green products (Cb
// fixed). MCUs mix values near zero with far ones, and hold only near ones, so that
// both ways of forming the products are checked. Then random combinations of all
// three, with flat and varied chroma.
TEST_P(JpegKernelPath, ColourConversionMatchesDoubleProductsOverTheReachableRange) {
    constexpr int kLow = -8192;
    constexpr int kCount = 16384;
    ColourTerms terms;
    for (int i = 0; i < kCount; ++i) {
        const double d = kLow + i;
        terms.blue.push_back(static_cast<int>(std::trunc(1.772 * d)));
        terms.greenCb.push_back(static_cast<int>(std::trunc(0.34414 * d)));
        terms.greenCr.push_back(static_cast<int>(std::trunc(0.71414 * d)));
        terms.red.push_back(static_cast<int>(std::trunc(1.402 * d)));
    }
    McuSamples s;
    std::uint8_t out[8 * 48];
    for (int sweep = 0; sweep < 2; ++sweep) {
        const int fixed = sweep == 0 ? 37 : -1203;  // the other chroma value
        for (int base = 0; base < kCount; base += 64) {
            for (int i = 0; i < 64; ++i) {
                s.chroma[i / 8][(sweep == 0 ? 0 : 8) + i % 8] =
                    static_cast<std::int16_t>(kLow + base + i);
                s.chroma[i / 8][(sweep == 0 ? 8 : 0) + i % 8] = static_cast<std::int16_t>(fixed);
            }
            // The two pixels of a pair take luminance 2t and 2t + 1 above kLow.
            for (int t = 0; t < kCount / 2; ++t) {
                for (int n = 0; n < 128; ++n) {
                    s.luma[n / 16][n % 16] = static_cast<std::int16_t>(kLow + 2 * t + (n & 1));
                }
                kernels().storeMcu(s, out, 48);
                const int bad = FirstDifference(out, s, terms);
                if (bad >= 0) {
                    FAIL() << "Y " << s.luma[bad / 16][bad % 16] + 128 << " Cb "
                           << s.chroma[bad / 16][bad % 16 / 2] + 128 << " Cr "
                           << s.chroma[bad / 16][8 + bad % 16 / 2] + 128;
                }
            }
        }
    }
    // Every chroma value near zero, both signs, in MCUs that hold no far value.
    for (int base = -kFastChromaLimit - 64; base <= kFastChromaLimit + 64; base += 64) {
        for (int i = 0; i < 64; ++i) {
            const int d = std::clamp(base + i, -kFastChromaLimit, kFastChromaLimit);
            s.chroma[i / 8][i % 8] = static_cast<std::int16_t>(d);
            s.chroma[i / 8][8 + i % 8] = static_cast<std::int16_t>(-d);
        }
        for (int y = kLow; y < kLow + kCount; y += 7) {
            for (int n = 0; n < 128; ++n) {
                s.luma[n / 16][n % 16] = static_cast<std::int16_t>(y + (n & 1));
            }
            kernels().storeMcu(s, out, 48);
            ASSERT_EQ(FirstDifference(out, s, terms), -1) << "Y " << y + 128 << " near " << base;
        }
    }
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> sample(-8192, 8191);
    for (int i = 0; i < 20000; ++i) {
        const bool flatCb = i % 4 == 1 || i % 4 == 3;
        const bool flatCr = i % 4 >= 2;
        const int cbValue = sample(rng), crValue = sample(rng);
        for (int n = 0; n < 64; ++n) {
            s.luma[n / 8][n % 8] = static_cast<std::int16_t>(sample(rng));
            s.luma[n / 8][8 + n % 8] = static_cast<std::int16_t>(sample(rng));
            s.chroma[n / 8][n % 8] =
                static_cast<std::int16_t>(flatCb ? cbValue : sample(rng) >> (i % 12));
            s.chroma[n / 8][8 + n % 8] =
                static_cast<std::int16_t>(flatCr ? crValue : sample(rng) >> (i % 11));
        }
        kernels().storeMcu(s, out + 7 * 48, -48);  // bottom-up, as decoded
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 16; ++c) {
                std::uint8_t expected[3];
                test::LiteralColour(s.luma[r][c] + 128, s.chroma[r][c / 2] + 128,
                                    s.chroma[r][8 + c / 2] + 128, expected);
                ASSERT_EQ(0, std::memcmp(out + 48 * (7 - r) + 3 * c, expected, 3));
            }
        }
    }
}

void ExpectSameAsLiteral(const JpegDecoder& decoder, const std::uint8_t* rows,
                         const test::LiteralPicture& literal) {
    ASSERT_EQ(rows != nullptr, literal.ok);
    if (rows == nullptr) {
        return;
    }
    ASSERT_EQ(decoder.header().biWidth, literal.width);
    ASSERT_EQ(decoder.header().biHeight, literal.height);
    ASSERT_EQ(decoder.header().biSizeImage, literal.pixels.size());
    EXPECT_EQ(0, std::memcmp(rows, literal.pixels.data(), literal.pixels.size()));
}

class JpegFixtureExactness : public testing::TestWithParam<std::string> {};

TEST_P(JpegFixtureExactness, DecodesByteForByteAsTheLiteralDefinition) {
    const Bytes stream = test::ReadFileBytes(GetParam());
    const auto length = static_cast<std::uint32_t>(stream.size());
    JpegDecoder memory;
    const std::uint8_t* rows = memory.DecodeMemory(stream.data(), length);
    ASSERT_NE(rows, nullptr);
    ExpectSameAsLiteral(memory, rows, test::LiteralDecodeMemory(stream.data(), length));
    JpegDecoder file;
    rows = file.DecodeFile(GetParam());
    ASSERT_NE(rows, nullptr);
    ExpectSameAsLiteral(file, rows, test::LiteralDecodeFileBytes(stream.data(), length));
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegFixtureExactness, testing::ValuesIn(test::FixturePaths()),
                         [](const auto& info) { return test::FixtureName(info.param); });

TEST(JpegFixtures, LargePicturesWereGenerated) {
    if (!VX_JPEG_LARGE_EXPECTED) {
        GTEST_SKIP() << "the build could not generate the large pictures";
    }
    int large = 0;
    for (const auto& path : test::FixturePaths()) {
        large += path.find("1792x1200_q90") != std::string::npos;
    }
    EXPECT_EQ(large, 1);
}

// A random picture of random size with random quantisation tables: over many of
// them every coefficient size, run and code length of the tables occurs.
Bytes RandomStream(std::mt19937& rng) {
    const int width = std::uniform_int_distribution<int>(1, 72)(rng);
    const int height = std::uniform_int_distribution<int>(1, 40)(rng);
    const int mcus = (width + 15) / 16 * ((height + 7) / 8);
    const double density = std::uniform_real_distribution<double>(0.02, 0.9)(rng);
    std::vector<test::Block> blocks;
    for (int i = 0; i < 4 * mcus; ++i) {
        test::Block block{};
        block[0] = std::uniform_int_distribution<int>(-1024, 1023)(rng);
        for (int k = 1; k < 64; ++k) {
            if (std::bernoulli_distribution(density / (1 + k / 8))(rng)) {
                const int size = std::uniform_int_distribution<int>(1, 10)(rng);
                const int magnitude =
                    std::uniform_int_distribution<int>(1 << (size - 1), (1 << size) - 1)(rng);
                block[k] = std::bernoulli_distribution(0.5)(rng) ? magnitude : -magnitude;
            }
        }
        blocks.push_back(block);
    }
    std::array<std::uint8_t, 64> quant[2];
    for (auto& table : quant) {
        const int top = std::uniform_int_distribution<int>(1, 255)(rng);
        for (auto& q : table) {
            q = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, top)(rng));
        }
    }
    test::StreamBuilder s;
    s.Soi().Dqt(0, quant[0]).Dqt(1, quant[1]).Sof0(width, height).DefaultTables().Sos();
    return s.Mcus(blocks).Eoi().bytes();
}

TEST(JpegRandomStreams, DecodeByteForByteAsTheLiteralDefinition) {
    std::mt19937 rng(2917);
    for (int picture = 0; picture < 300; ++picture) {
        const Bytes stream = RandomStream(rng);
        const auto length = static_cast<std::uint32_t>(stream.size());
        JpegDecoder decoder;
        const std::uint8_t* rows = decoder.DecodeMemory(stream.data(), length);
        ASSERT_NE(rows, nullptr) << "picture " << picture;
        SCOPED_TRACE(picture);
        ExpectSameAsLiteral(decoder, rows, test::LiteralDecodeMemory(stream.data(), length));
    }
}

// The paths other than the portable one.
class JpegFasterPath : public testing::TestWithParam<JpegPath> {};

std::vector<JpegPath> FasterPaths() {
    const auto paths = AvailableJpegPaths();
    return std::vector<JpegPath>(paths.begin() + 1, paths.end());
}

// Whole decodes on each faster path against the portable path: the test pictures,
// the fuzzer's seeds and random streams, each also cut short and with bytes
// changed in its entropy-coded data, decode to the same bytes or fail alike.
TEST_P(JpegFasterPath, DecodesAsThePortablePath) {
    std::vector<Bytes> streams;
    std::vector<std::string> files = test::FixturePaths();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(VX_JPEG_FUZZ_SEEDS, ec)) {
        files.push_back(entry.path().string());
    }
    ASSERT_GT(files.size(), 3u);
    for (const auto& path : files) {
        streams.push_back(test::ReadFileBytes(path));
    }
    std::mt19937 rng(19);
    for (int i = 0; i < 100; ++i) {
        streams.push_back(RandomStream(rng));
    }
    const std::size_t whole = streams.size();
    for (std::size_t i = 0; i < whole; ++i) {
        Bytes changed = streams[i];
        for (int n = 0; n < 8; ++n) {
            const std::size_t at = changed.size() / 2 + rng() % (changed.size() / 2);
            changed[at] = static_cast<std::uint8_t>(rng());
        }
        streams.push_back(changed);
        streams.emplace_back(streams[i].begin(), streams[i].begin() + streams[i].size() * 3 / 4);
    }
    int decoded = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const Bytes& stream = streams[i];
        const auto length = static_cast<std::uint32_t>(stream.size());
        JpegDecoder portable, tested;
        portable.UsePath(JpegPath::Portable);
        tested.UsePath(GetParam());
        const std::uint8_t* expected = portable.DecodeMemory(stream.data(), length);
        const std::uint8_t* actual = tested.DecodeMemory(stream.data(), length);
        ASSERT_EQ(actual != nullptr, expected != nullptr) << "stream " << i;
        ASSERT_EQ(tested.status(), portable.status()) << "stream " << i;
        if (expected != nullptr) {
            ++decoded;
            ASSERT_EQ(tested.header().biSizeImage, portable.header().biSizeImage);
            ASSERT_EQ(0, std::memcmp(actual, expected, portable.header().biSizeImage))
                << "stream " << i;
        }
    }
    EXPECT_GT(decoded, static_cast<int>(whole));
}

INSTANTIATE_TEST_SUITE_P(Paths, JpegKernelPath, testing::ValuesIn(AvailableJpegPaths()), PathName);
// A processor without SSE2 or AVX2 (not x86) has only the portable path.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JpegFasterPath);
INSTANTIATE_TEST_SUITE_P(Paths, JpegFasterPath, testing::ValuesIn(FasterPaths()), PathName);

}  // namespace
}  // namespace vx::test
