// The capability answers of the camera's data source, as an application reads them from
// the containers it gets: container type, item type and values for every supported
// capability and message, what unsupported capabilities and read-only ones answer,
// and what set requests it takes, rounds or refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/datasource/session_fixture.h"

namespace vx::test {
namespace {

constexpr const char* kSupportedCaps =
    "ARRAY UINT16 0x1005,0x0001,0x100E,0x100B,0x0103,0x0101,0x112B,0x0100,0x0102,0x1118,"
    "0x1119,0x1120,0x1111,0x1112";

struct QueryCase {
    TW_UINT16 cap;
    TW_UINT16 msg;
    const char* answer;
};

class CapabilityQueries : public SessionTest, public testing::WithParamInterface<QueryCase> {};

// In state 4, before any picture: the camera's full-size picture (1792 x 1200 at 2835
// pixels per metre) is what the picture capabilities describe.
TEST_P(CapabilityQueries, AnswerInStateFour) {
    const QueryCase c = GetParam();
    Open();
    EXPECT_EQ(Ask(c.cap, c.msg), c.answer);
    EXPECT_EQ(session.state(), 4);
}

constexpr TW_UINT16 kUnknownCap = 0x1234;
constexpr QueryCase kQueries[] = {
    {CAP_SUPPORTEDCAPS, MSG_GET, kSupportedCaps},
    {CAP_SUPPORTEDCAPS, MSG_QUERYSUPPORT, "ONEVALUE INT32 13"},  // get, current, default
    {CAP_SUPPORTEDCAPS, MSG_RESET, "FAILURE 14"},                // read-only
    {CAP_XFERCOUNT, MSG_GET, "ONEVALUE INT16 -1"},
    {CAP_XFERCOUNT, MSG_GETDEFAULT, "ONEVALUE INT16 -1"},
    {CAP_XFERCOUNT, MSG_QUERYSUPPORT, "ONEVALUE INT32 31"},  // and set, reset
    {CAP_UICONTROLLABLE, MSG_GET, "ONEVALUE BOOL 0"},
    {CAP_UICONTROLLABLE, MSG_RESET, "FAILURE 14"},
    {CAP_INDICATORS, MSG_GETCURRENT, "ONEVALUE BOOL 1"},
    {ICAP_XFERMECH, MSG_GET, "ENUMERATION UINT16 0,2 current=0 default=0"},
    {ICAP_XFERMECH, MSG_GETCURRENT, "ONEVALUE UINT16 0"},
    {ICAP_XFERMECH, MSG_RESET, "ENUMERATION UINT16 0,2 current=0 default=0"},
    {ICAP_PIXELTYPE, MSG_GET, "ONEVALUE UINT16 2"},
    {ICAP_BITDEPTH, MSG_GET, "ONEVALUE UINT16 24"},
    {ICAP_COMPRESSION, MSG_GETDEFAULT, "ONEVALUE UINT16 0"},
    {ICAP_UNITS, MSG_GET, "ONEVALUE UINT16 0"},
    {ICAP_PLANARCHUNKY, MSG_GET, "ONEVALUE UINT16 0"},
    {ICAP_XRESOLUTION, MSG_GET, "ONEVALUE FIX32 72.01"},
    {ICAP_YRESOLUTION, MSG_GETCURRENT, "ONEVALUE FIX32 72.01"},
    {ICAP_PHYSICALWIDTH, MSG_GET, "ONEVALUE FIX32 24.89"},
    {ICAP_PHYSICALHEIGHT, MSG_GET, "ONEVALUE FIX32 16.66"},
    {ICAP_PHYSICALHEIGHT, MSG_RESET, "FAILURE 14"},
    {CAP_DEVICEONLINE, MSG_GET, "FAILURE 13"},  // not supported
    {kUnknownCap, MSG_GETCURRENT, "FAILURE 13"},
    {kUnknownCap, MSG_QUERYSUPPORT, "FAILURE 13"},
    {CAP_XFERCOUNT, MSG_GETFIRST, "FAILURE 9"},  // not a capability message
};
// Named by capability and message in hex (a name must be stable: the default one would
// print the answer's pointer).
INSTANTIATE_TEST_SUITE_P(Table, CapabilityQueries, testing::ValuesIn(kQueries),
                         [](const auto& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "Cap%04XMsg%04X", info.param.cap,
                                           info.param.msg);
                             return std::string(name);
                         });

struct SetCase {
    const char* name;
    TW_UINT16 cap;
    TW_UINT16 itemType;
    TW_UINT32 raw;
    TW_UINT16 rc;
    TW_UINT16 condition;
    const char* currentAfter;
};
void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name;
}

class CapabilitySets : public SessionTest, public testing::WithParamInterface<SetCase> {};

TEST_P(CapabilitySets, TakeRoundOrRefuse) {
    const SetCase c = GetParam();
    Open();
    EXPECT_EQ(SetCapability(c.cap, c.itemType, c.raw), c.rc);
    if (c.rc == TWRC_FAILURE) {
        EXPECT_EQ(Condition(), c.condition);
    }
    EXPECT_EQ(Ask(c.cap, MSG_GETCURRENT), c.currentAfter);
    EXPECT_EQ(session.state(), 4);
}

const TW_UINT32 kResolution72 = RawFix32(ToFix32(2835 * 0.0254));
const SetCase kSets[] = {
    {"CountTwo", CAP_XFERCOUNT, TWTY_INT16, 2, TWRC_SUCCESS, 0, "ONEVALUE INT16 2"},
    {"CountAny", CAP_XFERCOUNT, TWTY_INT16, 0xFFFF, TWRC_SUCCESS, 0, "ONEVALUE INT16 -1"},
    {"CountZero", CAP_XFERCOUNT, TWTY_INT16, 0, TWRC_FAILURE, TWCC_BADVALUE, "ONEVALUE INT16 -1"},
    {"CountMinusTwo", CAP_XFERCOUNT, TWTY_INT16, 0xFFFE, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE INT16 -1"},
    {"MemoryAsUint32", ICAP_XFERMECH, TWTY_UINT32, TWSX_MEMORY, TWRC_SUCCESS, 0,
     "ONEVALUE UINT16 2"},
    {"File", ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE UINT16 0"},
    {"Rgb", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB, TWRC_SUCCESS, 0, "ONEVALUE UINT16 2"},
    {"Gray", ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE UINT16 2"},
    {"EightBits", ICAP_BITDEPTH, TWTY_UINT16, 8, TWRC_FAILURE, TWCC_BADVALUE, "ONEVALUE UINT16 24"},
    {"Compressed", ICAP_COMPRESSION, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE UINT16 0"},
    {"Centimetres", ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE UINT16 0"},
    {"Planar", ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_PLANAR, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE UINT16 0"},
    {"IndicatorsOn", CAP_INDICATORS, TWTY_BOOL, 1, TWRC_SUCCESS, 0, "ONEVALUE BOOL 1"},
    {"IndicatorsOff", CAP_INDICATORS, TWTY_BOOL, 0, TWRC_FAILURE, TWCC_BADVALUE, "ONEVALUE BOOL 1"},
    {"ResolutionAsItIs", ICAP_XRESOLUTION, TWTY_FIX32, kResolution72, TWRC_SUCCESS, 0,
     "ONEVALUE FIX32 72.01"},
    {"Resolution300Rounded", ICAP_YRESOLUTION, TWTY_FIX32, 300, TWRC_CHECKSTATUS, 0,
     "ONEVALUE FIX32 72.01"},
    {"UiControllable", CAP_UICONTROLLABLE, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_CAPBADOPERATION,
     "ONEVALUE BOOL 0"},
    {"PhysicalWidth", ICAP_PHYSICALWIDTH, TWTY_FIX32, 5, TWRC_FAILURE, TWCC_CAPBADOPERATION,
     "ONEVALUE FIX32 24.89"},
    {"Unsupported", CAP_DEVICEONLINE, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_CAPUNSUPPORTED,
     "FAILURE 13"},
    {"ItemTypeUnknown", CAP_XFERCOUNT, 9 /* a string */, 2, TWRC_FAILURE, TWCC_BADVALUE,
     "ONEVALUE INT16 -1"},
};
INSTANTIATE_TEST_SUITE_P(Table, CapabilitySets, testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

// Containers other than a one-value: an enumeration names its current item; a range,
// an array, a short or missing container are refused as bad values.
TEST_F(SessionTest, SetContainersOtherThanOneValue) {
    Open();
    const TW_UINT32 mechanisms[] = {TWSX_NATIVE, TWSX_MEMORY};
    EXPECT_EQ(
        SetContainer(ICAP_XFERMECH, TWON_ENUMERATION, Enumeration(TWTY_UINT16, mechanisms, 1, 0)),
        TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_XFERMECH, MSG_GETCURRENT), "ONEVALUE UINT16 2");

    Container enumeration = Enumeration(TWTY_UINT16, mechanisms, 2, 0);  // index beyond
    Container shortOne = OneValue(TWTY_INT16, 3);
    shortOne.resize(4);
    Container truncated = Enumeration(TWTY_UINT16, mechanisms, 1, 0);
    truncated.pop_back();
    const struct {
        TW_UINT16 conType;
        Container container;
    } refused[] = {
        {TWON_ENUMERATION, enumeration},        {TWON_ONEVALUE, shortOne},
        {TWON_ENUMERATION, truncated},          {TWON_ARRAY, Array(TWTY_UINT16, mechanisms)},
        {TWON_RANGE, OneValue(TWTY_UINT16, 0)}, {TWON_ONEVALUE, {}}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.conType);
        EXPECT_EQ(SetContainer(CAP_XFERCOUNT, r.conType, r.container), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
    }
    TW_CAPABILITY none{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &none), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(Ask(CAP_XFERCOUNT, MSG_GETCURRENT), "ONEVALUE INT16 -1");
}

// MSG_RESET puts a negotiated value back; reopening the source starts from defaults.
TEST_F(SessionTest, ResetAndReopenRestoreDefaults) {
    Open();
    ASSERT_EQ(SetCapability(CAP_XFERCOUNT, TWTY_INT16, 4), TWRC_SUCCESS);
    SetMechanism(TWSX_MEMORY);
    EXPECT_EQ(Ask(CAP_XFERCOUNT, MSG_RESET), "ONEVALUE INT16 -1");
    EXPECT_EQ(Ask(ICAP_XFERMECH, MSG_GETCURRENT), "ONEVALUE UINT16 2");
    TW_IDENTITY self{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self), TWRC_SUCCESS);
    Open();
    EXPECT_EQ(Ask(ICAP_XFERMECH, MSG_GETCURRENT), "ONEVALUE UINT16 0");
}

// Once a picture is ready the picture capabilities describe it, from the header the
// picker gives (8 x 4 at 3937 pixels per metre: 100 dots per inch); defaults stay the
// camera's full-size picture. A header without a resolution is taken at 72.
TEST_F(SessionTest, PictureCapabilitiesDescribeTheReadyPicture) {
    GoTo(5);
    Acquire(3);
    std::vector<std::string> answers;
    for (int picture = 0; picture < 3; ++picture) {
        answers.push_back(Ask(ICAP_XRESOLUTION, MSG_GETCURRENT) + " / " +
                          Ask(ICAP_PHYSICALWIDTH, MSG_GET) + " / " +
                          Ask(ICAP_PHYSICALHEIGHT, MSG_GETDEFAULT));
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "ONEVALUE FIX32 72.01 / ONEVALUE FIX32 0.07 / ONEVALUE FIX32 16.66",
                           "ONEVALUE FIX32 100.00 / ONEVALUE FIX32 0.08 / ONEVALUE FIX32 16.66",
                           "ONEVALUE FIX32 72.00 / ONEVALUE FIX32 0.04 / ONEVALUE FIX32 16.66",
                       }));
}

}  // namespace
}  // namespace vx::test
