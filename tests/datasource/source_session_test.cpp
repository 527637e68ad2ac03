// The camera's data source as TWAIN states and triplets over an in-memory picker:
// triplets in the wrong state and unknown ones; native and buffered memory transfers
// checked byte for byte; CAP_XFERCOUNT, MSG_RESET, a failed picture; closing from any
// state, also from inside a picker call; the picker's notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "datasource/identity.h"
#include "datasource/picture_rows.h"
#include "tests/datasource/session_fixture.h"

namespace vx::test {
namespace {

struct WrongCase {
    const char* name;
    int state;
    TW_UINT32 group;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 condition;
};
void PrintTo(const WrongCase& c, std::ostream* out) {
    *out << c.name;
}

class Refused : public SessionTest, public testing::WithParamInterface<WrongCase> {};

// Each refusal is a failure with its condition, and leaves the state as it was.
TEST_P(Refused, FailsWithConditionAndKeepsTheState) {
    const WrongCase c = GetParam();
    GoTo(c.state);
    // Room for any record the triplet names, a capability for XFERCOUNT among them.
    alignas(8) std::uint8_t data[256] = {};
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, host.NewBlock(OneValue(TWTY_INT16, 1))};
    if (c.dat == DAT_CAPABILITY)
        std::memcpy(data, &capability, sizeof capability);
    if (c.dat == DAT_IMAGEMEMXFER) {
        static std::uint8_t buffer[4096];
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, sizeof buffer, buffer};
        std::memcpy(data, &strip, sizeof strip);
    }
    EXPECT_EQ(Call(c.group, c.dat, c.msg, data), TWRC_FAILURE);
    EXPECT_EQ(Condition(), c.condition);
    EXPECT_EQ(session.state(), c.state);
    host.FreeBlock(capability.hContainer);
}

const WrongCase kRefused[] = {
    {"OpenWhenOpen", 4, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWCC_SEQERROR},
    {"CloseWhenClosed", 3, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWCC_SEQERROR},
    {"CapabilityWhenClosed", 3, DG_CONTROL, DAT_CAPABILITY, MSG_GET, TWCC_SEQERROR},
    {"SetWhenEnabled", 5, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWCC_SEQERROR},
    {"SetWhenReady", 6, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWCC_SEQERROR},
    {"ResetCapabilityWhenTransferring", 7, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, TWCC_SEQERROR},
    {"EnableWhenEnabled", 5, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWCC_SEQERROR},
    {"DisableWhenOpen", 4, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWCC_SEQERROR},
    {"DisableWhenReady", 6, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWCC_SEQERROR},
    {"EventWhenOpen", 4, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWCC_SEQERROR},
    {"PendingGetWhenClosed", 3, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWCC_SEQERROR},
    {"EndWhenEnabled", 5, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWCC_SEQERROR},
    {"ResetPendingWhenEnabled", 5, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWCC_SEQERROR},
    {"ResetPendingWhenTransferring", 7, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWCC_SEQERROR},
    {"SetupMemoryWhenTransferring", 7, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWCC_SEQERROR},
    {"ImageInfoWhenEnabled", 5, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWCC_SEQERROR},
    {"LayoutWhenTransferring", 7, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, TWCC_SEQERROR},
    {"NativeWhenEnabled", 5, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWCC_SEQERROR},
    {"NativeAgainWhenTransferring", 7, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWCC_SEQERROR},
    {"MemoryWhenEnabled", 5, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWCC_SEQERROR},
    {"MemoryWhenNativeNegotiated", 6, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWCC_SEQERROR},
    {"FileTransferSetup", 4, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, TWCC_BADPROTOCOL},
    {"FileTransfer", 6, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, TWCC_BADPROTOCOL},
    {"EnableUiOnly", 4, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, TWCC_BADPROTOCOL},
    {"LayoutSet", 4, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, TWCC_BADPROTOCOL},
    {"IdentityGetFirst", 4, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, TWCC_BADPROTOCOL},
    {"UnknownDat", 5, DG_CONTROL, 0x0042, MSG_GET, TWCC_BADPROTOCOL},
    {"UnknownGroup", 4, 0x0004, DAT_CAPABILITY, MSG_GET, TWCC_BADPROTOCOL},
};
INSTANTIATE_TEST_SUITE_P(Table, Refused, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A null data pointer is a protocol error in every state, never a crash.
TEST_F(SessionTest, NullDataIsRefused) {
    GoTo(6);
    const struct {
        TW_UINT32 group;
        TW_UINT16 dat;
        TW_UINT16 msg;
    } calls[] = {
        {DG_CONTROL, DAT_IDENTITY, MSG_GET},         {DG_CONTROL, DAT_STATUS, MSG_GET},
        {DG_CONTROL, DAT_CAPABILITY, MSG_GET},       {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER}, {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET},          {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET}};
    for (const auto& c : calls) {
        SCOPED_TRACE(c.dat);
        EXPECT_EQ(Call(c.group, c.dat, c.msg, nullptr), TWRC_FAILURE);
    }
    EXPECT_EQ(session.state(), 6);
    EXPECT_EQ(session.pending(), 2u);
}

TEST_F(SessionTest, IdentityIsTheProductsKeepingTheManagersNumber) {
    TW_IDENTITY identity{};
    identity.Id = 42;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_EQ(+identity.Id, 42u);
    EXPECT_STREQ(identity.Manufacturer, "KESTRA");
    EXPECT_STREQ(identity.ProductFamily, "VX2917");
    EXPECT_STREQ(identity.ProductName, "VX2917");
    EXPECT_STREQ(identity.Version.Info, "2.08");
    EXPECT_EQ(+identity.Version.MajorNum, 2);
    EXPECT_EQ(+identity.Version.MinorNum, 8);
    EXPECT_EQ(+identity.ProtocolMajor, 1);
    EXPECT_EQ(+identity.SupportedGroups, DG_CONTROL | DG_IMAGE);
}

// The rows of a bottom-up packed picture from the top, red, green, blue.
std::vector<std::uint8_t> TopDownRgb(const std::vector<std::uint8_t>& dib) {
    const auto rows = PictureRows::Of(dib);
    std::vector<std::uint8_t> out(std::size_t{rows->bytesPerRow()} * rows->height());
    rows->CopyTopDown(dib, 0, out);
    return out;
}

// Every selected picture as a native transfer: info, the block itself, end of
// transfer; after the last the grid goes back and the source asks to be closed, once,
// although the picker asked too, during the last UI_GETIMAGE.
TEST_F(SessionTest, NativeTransferOfEveryPicture) {
    GoTo(5);
    int handedOut = 0;
    host.duringGetImage = [&] {
        if (++handedOut == 3) {
            EXPECT_EQ(session.FromPicker(MSG_PICKER_CLOSE, 0), TWRC_SUCCESS);
        }
    };
    Acquire(3);
    EXPECT_EQ(host.calls.back(), "MSG_XFERREADY");
    TW_EVENT event{&host.pickerMessage, 99};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(+event.TWMessage, MSG_NULL);
    int other = 0;
    event.pEvent = &other;
    EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);

    const TW_INT32 widths[] = {5, 8, 3};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(+info.ImageWidth, widths[k]);
        EXPECT_EQ(+info.BitsPerPixel, 24);
        EXPECT_EQ(+info.SamplesPerPixel, 3);
        EXPECT_EQ(+info.PixelType, TWPT_RGB);
        TW_HANDLE handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        EXPECT_EQ(host.Take(handle), host.pictures[static_cast<std::size_t>(k)]);
        EXPECT_EQ(session.state(), 7);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(+pending.Count, 2 - k);
    }
    EXPECT_EQ(session.state(), 5);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "MSG_CLOSEDSREQ"), 1);
    const std::vector<std::string> tail(host.calls.end() - 3, host.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"UI_ToNextSelectedImage", "UI_ToFirstImage",
                                              "MSG_CLOSEDSREQ"}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "UI_GETIMAGEINFO"), 3);
    EXPECT_EQ(host.blocksAlive(), 0u);
}

struct StripCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;  // negative: a top-down bitmap
    TW_UINT32 buffer;     // bytes the application offers each time
    TW_UINT32 flags;
    std::vector<TW_UINT32> rows;  // rows of each strip
};
void PrintTo(const StripCase& c, std::ostream* out) {
    *out << c.name;
}

class MemoryTransfer : public SessionTest, public testing::WithParamInterface<StripCase> {};

// Strips of whole rows from the top, reassembled, are the picture's rows in red, green,
// blue; the last strip answers XFERDONE and the picture's block is released.
TEST_P(MemoryTransfer, StripsOfWholeRowsFromTheTop) {
    const StripCase c = GetParam();
    host.pictures = {PackedPicture(c.width, c.height, 5)};
    Open();
    SetMechanism(TWSX_MEMORY);
    Enable();
    Acquire(1);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    const TW_UINT32 row = static_cast<TW_UINT32>(c.width) * 3;
    EXPECT_EQ(+setup.MinBufSize, row);
    EXPECT_EQ(+setup.MaxBufSize, row * static_cast<TW_UINT32>(std::abs(c.height)));

    std::vector<std::uint8_t> buffer(c.buffer + 16, 0xEE);
    const TW_HANDLE handle = (c.flags & TWMF_HANDLE) ? host.NewBlock(buffer) : nullptr;
    std::vector<std::uint8_t> image;
    std::vector<TW_UINT32> rows;
    TW_UINT16 rc = TWRC_SUCCESS;
    while (rc == TWRC_SUCCESS && rows.size() < 100) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | c.flags, c.buffer,
                                 handle ? handle : static_cast<void*>(buffer.data())};
        rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc << " " << Condition();
        EXPECT_EQ(+strip.YOffset, image.size() / row);
        EXPECT_EQ(+strip.BytesPerRow, row);
        EXPECT_EQ(+strip.Columns, static_cast<TW_UINT32>(c.width));
        EXPECT_EQ(+strip.BytesWritten, strip.Rows * row);
        EXPECT_EQ(+strip.Compression, TWCP_NONE);
        const std::uint8_t* from = handle ? host.LockBlock(handle).data() : buffer.data();
        image.insert(image.end(), from, from + strip.BytesWritten);
        EXPECT_EQ(from[c.buffer], 0xEE) << "written past the buffer";
        rows.push_back(+strip.Rows);
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(image, TopDownRgb(host.pictures[0]));
    EXPECT_EQ(session.state(), 7);
    TW_IMAGEMEMXFER after{};
    after.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, c.buffer, buffer.data()};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &after), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
    if (handle)
        host.FreeBlock(handle);
    EXPECT_EQ(host.blocksAlive(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryTransfer,
    testing::Values(StripCase{"OneRowEach", 7, 4, 21, TWMF_POINTER, {1, 1, 1, 1}},
                    StripCase{"TwoAndAHalfRows", 7, 5, 52, TWMF_POINTER, {2, 2, 1}},
                    StripCase{"WholePicture", 6, 3, 54, TWMF_POINTER, {3}},
                    StripCase{"LargerThanThePicture", 6, 3, 1000, TWMF_POINTER, {3}},
                    StripCase{"TopDownBitmap", 5, -4, 30, TWMF_POINTER, {2, 2}},
                    StripCase{"BufferByHandle", 4, 3, 24, TWMF_HANDLE, {2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A buffer that holds less than a row gets a bad value and nothing is written; the
// application may then end the transfer, and the picture's block is released.
TEST_F(SessionTest, MemoryBufferSmallerThanARow) {
    Open();
    SetMechanism(TWSX_MEMORY);
    Enable();
    Acquire(1);
    std::uint8_t buffer[20];
    std::memset(buffer, 0xEE, sizeof buffer);
    TW_IMAGEMEMXFER strip{};
    strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 14, buffer};  // a row is 15
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(buffer[0], 0xEE);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(host.blocksAlive(), 0u);
}

// A positive CAP_XFERCOUNT ends the acquisition after that many pictures, whatever the
// user selected.
TEST_F(SessionTest, TransferCountEndsAfterThatMany) {
    Open();
    ASSERT_EQ(SetCapability(CAP_XFERCOUNT, TWTY_INT16, 2), TWRC_SUCCESS);
    Enable();
    Acquire(3);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 2);
    for (int k = 0; k < 2; ++k) {
        TW_HANDLE handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        host.FreeBlock(handle);
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    }
    EXPECT_EQ(+pending.Count, 0);
    EXPECT_EQ(session.state(), 5);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "UI_GETIMAGE"), 2);
    EXPECT_EQ(host.calls.back(), "MSG_CLOSEDSREQ");
}

// MSG_RESET after the first picture gives up the rest: no further picture is asked of
// the picker, the grid goes back and the source asks to be closed (the picker's
// controls stay disabled after ACQUIRE).
TEST_F(SessionTest, ResetAfterTheFirstPicture) {
    GoTo(5);
    Acquire(3);
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    host.FreeBlock(handle);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    ASSERT_EQ(+pending.Count, 2);
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
    EXPECT_EQ(session.state(), 5);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "UI_GETIMAGE"), 1);
    const std::vector<std::string> tail(host.calls.end() - 2, host.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"UI_ToFirstImage", "MSG_CLOSEDSREQ"}));
}

// UI_GETIMAGE returning 0 fails that transfer with an operation error, in the state of
// transfers ready; asking again is a sequence error (the picker already counted it),
// and ending the transfer goes on to the next picture. For either mechanism.
class FailedPicture : public SessionTest, public testing::WithParamInterface<TW_UINT16> {};

TEST_P(FailedPicture, FailsItsTransfer) {
    const TW_UINT16 mechanism = GetParam();
    host.failGetImage = 1;
    Open();
    SetMechanism(mechanism);
    Enable();
    Acquire(2);

    std::uint8_t buffer[1000];
    TW_IMAGEMEMXFER strip{};
    strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, sizeof buffer, buffer};
    TW_HANDLE handle = nullptr;
    const TW_UINT16 dat = mechanism == TWSX_NATIVE ? DAT_IMAGENATIVEXFER : DAT_IMAGEMEMXFER;
    void* data = mechanism == TWSX_NATIVE ? static_cast<void*>(&handle) : &strip;
    EXPECT_EQ(Call(DG_IMAGE, dat, MSG_GET, data), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(session.state(), 6);
    EXPECT_EQ(Call(DG_IMAGE, dat, MSG_GET, data), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 1);
    EXPECT_EQ(Call(DG_IMAGE, dat, MSG_GET, data), TWRC_XFERDONE);
    if (handle != nullptr)
        host.FreeBlock(handle);
    EXPECT_EQ(host.blocksAlive(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, FailedPicture, testing::Values(TWSX_NATIVE, TWSX_MEMORY),
                         [](const testing::TestParamInfo<TW_UINT16>& info) {
                             return info.param == TWSX_NATIVE ? "Native" : "Memory";
                         });

// MSG_CLOSEDS from every open state releases the picker window and the library and
// whatever picture the source holds.
class CloseFrom : public SessionTest, public testing::WithParamInterface<int> {};

TEST_P(CloseFrom, ReleasesEverything) {
    const int state = GetParam();
    Open();
    SetMechanism(TWSX_MEMORY);
    if (state >= 5)
        Enable(false);
    if (state >= 6)
        Acquire(2);
    if (state >= 7) {  // the first of several strips: the picture is held
        std::uint8_t buffer[15];
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, sizeof buffer, buffer};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_SUCCESS);
        EXPECT_EQ(host.blocksAlive(), 1u);
    }
    ASSERT_EQ(session.state(), state);
    TW_IDENTITY self{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self), TWRC_SUCCESS);
    EXPECT_EQ(session.state(), 3);
    EXPECT_FALSE(host.pickerOpen);
    EXPECT_FALSE(host.libraryLoaded);
    EXPECT_EQ(host.blocksAlive(), 0u);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "UI_DISCONNECT"),
              state >= 5 ? 1 : 0);
    EXPECT_EQ(session.FromPicker(MSG_PICKER_READY, 1), TWRC_FAILURE);  // nothing follows
}

INSTANTIATE_TEST_SUITE_P(States, CloseFrom, testing::Range(4, 8),
                         [](const testing::TestParamInfo<int>& info) {
                             return "State" + std::to_string(info.param);
                         });

// The application closes the source from a message that the picker's download loop
// dispatched: the transfer fails as out of sequence and the picture that came is freed.
TEST_F(SessionTest, ClosedWhileThePictureCame) {
    GoTo(6);
    TW_IDENTITY self{};
    host.duringGetImage = [&] {
        EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self), TWRC_SUCCESS);
    };
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(session.state(), 3);
    EXPECT_FALSE(host.libraryLoaded);
    EXPECT_EQ(host.blocksAlive(), 0u);
}

// ShowUI false still opens the picker (the source cannot acquire without it); a picker
// that cannot open leaves the source open, not enabled.
TEST_F(SessionTest, EnableOpensThePickerEvenWithoutUserInterface) {
    Open();
    Enable(false);
    EXPECT_TRUE(host.pickerOpen);
    EXPECT_EQ(session.state(), 5);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_FALSE(host.libraryLoaded);

    host.pickerOpens = false;
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(session.state(), 4);
}

// The picker's close request: at once with no transfer (its EXIT button), also from
// inside UI_CONNECT; refused before the source is enabled. An announcement of no
// pictures or one during a transfer is refused.
TEST_F(SessionTest, PickerNotifications) {
    Open();
    EXPECT_EQ(session.FromPicker(MSG_PICKER_CLOSE, 0), TWRC_FAILURE);
    host.duringConnect = [&] { EXPECT_EQ(session.FromPicker(MSG_PICKER_CLOSE, 0), TWRC_SUCCESS); };
    Enable();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"UI_CONNECT", "MSG_CLOSEDSREQ"}));
    EXPECT_EQ(session.FromPicker(MSG_PICKER_READY, 0), TWRC_FAILURE);
    EXPECT_EQ(session.FromPicker(0x4003, 0), TWRC_FAILURE);
    Acquire(2);
    EXPECT_EQ(session.FromPicker(MSG_PICKER_READY, 2), TWRC_FAILURE);
    EXPECT_EQ(session.pending(), 2u);
}

// The memory buffer the source suggests: whole rows of the camera's full-size picture
// before a picture is ready, of the ready picture then; the image layout is the whole
// picture in inches.
TEST_F(SessionTest, SetupAndLayoutFollowThePicture) {
    Open();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(+setup.MinBufSize, 1792u * 3);
    EXPECT_EQ(+setup.MaxBufSize, 1792u * 3 * 1200);
    EXPECT_EQ(+setup.Preferred % setup.MinBufSize, 0u);
    Enable();
    Acquire(1);
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(+setup.MinBufSize, 15u);
    EXPECT_EQ(+setup.Preferred, 45u);
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(+layout.Frame.Left.Whole, 0);
    EXPECT_NEAR(FromFix32(layout.Frame.Right), 5 / (2835 * 0.0254), 1e-4);
    EXPECT_NEAR(FromFix32(layout.Frame.Bottom), 3 / (2835 * 0.0254), 1e-4);
}

}  // namespace
}  // namespace vx::test
