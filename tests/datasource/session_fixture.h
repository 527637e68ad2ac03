#pragma once
// A data source session over the in-memory platform, with the steps that bring it into
// each TWAIN state and a way to read the capability containers it hands out.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datasource/containers.h"
#include "datasource/source_session.h"
#include "tests/datasource/fake_source_host.h"

namespace vx::test {

using namespace twain;

class SessionTest : public testing::Test {
  protected:
    SessionTest() {
        host.pictures = {PackedPicture(5, 3, 1), PackedPicture(8, 4, 2, 3937),
                         PackedPicture(3, 2, 3, 0)};
    }

    TW_UINT16 Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return session.FromApplication(&application, group, dat, msg, data);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }

    void Open() {
        TW_IDENTITY self{};
        self.Id = 7;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &self), TWRC_SUCCESS);
    }
    void Enable(bool showUi = true) {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    }
    void Acquire(unsigned pictures) {
        ASSERT_EQ(session.FromPicker(MSG_PICKER_READY, pictures), TWRC_SUCCESS);
    }
    void SetMechanism(TW_UINT16 mechanism) {
        ASSERT_EQ(SetCapability(ICAP_XFERMECH, TWTY_UINT16, mechanism), TWRC_SUCCESS);
    }
    // Brings a fresh session to `state` (3 to 7); 7 by a native transfer.
    void GoTo(int state) {
        if (state >= 4)
            Open();
        if (state >= 5)
            Enable();
        if (state >= 6)
            Acquire(2);
        if (state >= 7) {
            TW_HANDLE handle = nullptr;
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            host.FreeBlock(handle);
        }
        ASSERT_EQ(session.state(), state);
    }

    TW_UINT16 SetCapability(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 raw,
                            TW_UINT16 conType = TWON_ONEVALUE) {
        return SetContainer(cap, conType, OneValue(itemType, raw));
    }
    TW_UINT16 SetContainer(TW_UINT16 cap, TW_UINT16 conType, const Container& container) {
        TW_CAPABILITY capability{cap, conType, host.NewBlock(container)};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
        host.FreeBlock(capability.hContainer);
        return rc;
    }

    // The container the source answers, as text: "ONEVALUE INT16 -1",
    // "ENUMERATION UINT16 0,2 current=0 default=0", "ARRAY UINT16 0x1005,...", FIX32
    // values with two decimals; "FAILURE condition" on failure.
    std::string Ask(TW_UINT16 cap, TW_UINT16 msg) {
        TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
        if (rc == TWRC_FAILURE)
            return "FAILURE " + std::to_string(Condition());
        const std::vector<std::uint8_t> bytes = host.Take(capability.hContainer);
        return (rc == TWRC_CHECKSTATUS ? "CHECKSTATUS " : "") + Describe(capability.ConType, bytes);
    }

    static std::string Describe(TW_UINT16 conType, const std::vector<std::uint8_t>& bytes);

    FakeSourceHost host;
    SourceSession session{host};
    TW_IDENTITY application{};
};

inline std::string SessionTest::Describe(TW_UINT16 conType, const std::vector<std::uint8_t>& b) {
    const auto le = [&](std::size_t at, std::size_t size) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size && at + i < b.size(); ++i)
            v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
        return v;
    };
    const auto type = static_cast<TW_UINT16>(le(0, 2));
    const char* typeNames[] = {"INT8",   "INT16",  "INT32", "UINT8",
                               "UINT16", "UINT32", "BOOL",  "FIX32"};
    const auto item = [&](std::uint32_t raw) {
        char text[32];
        if (type == TWTY_INT16)
            std::snprintf(text, sizeof text, "%d", static_cast<std::int16_t>(raw));
        else if (type == TWTY_FIX32)
            std::snprintf(text, sizeof text, "%.2f",
                          static_cast<std::int16_t>(raw & 0xFFFF) + (raw >> 16) / 65536.0);
        else if (conType == TWON_ARRAY)
            std::snprintf(text, sizeof text, "0x%04X", raw);
        else
            std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(raw));
        return std::string(text);
    };
    std::string text = type < 8 ? typeNames[type] : "type" + std::to_string(type);
    const std::size_t size = ItemSize(type);
    const auto items = [&](std::size_t at, std::uint32_t count) {
        std::string list;
        for (std::uint32_t i = 0; i < count; ++i)
            list += (i ? "," : "") + item(le(at + i * size, size));
        if (b.size() != at + count * size)
            list += " (container of " + std::to_string(b.size()) + " bytes)";
        return list;
    };
    switch (conType) {
        case TWON_ONEVALUE:
            return "ONEVALUE " + text + " " + item(le(2, size)) +
                   (b.size() == 6 ? "" : " (container of " + std::to_string(b.size()) + " bytes)");
        case TWON_ARRAY:
            return "ARRAY " + text + " " + items(6, le(2, 4));
        case TWON_ENUMERATION:
            return "ENUMERATION " + text + " " + items(14, le(2, 4)) +
                   " current=" + std::to_string(le(6, 4)) + " default=" + std::to_string(le(10, 4));
        default:
            return "container type " + std::to_string(conType);
    }
}

}  // namespace vx::test
