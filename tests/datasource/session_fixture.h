/*
 * A test fixture that drives a data source session against a fake host, steps it through TWAIN
 * states 3 to 7, and reads back the capability containers it answers. Every application triplet
 * goes through Call with one fixed application identity, while picker notifications go straight to
 * the session. The host is declared before the session, so it already exists when the session is
 * built on it. Blocks the fixture hands in or takes out are freed again, so tests can check that
 * no block stays alive.
 */
#pragma once
// A data source session over the in-memory platform, with the steps that bring it into
// each TWAIN state and a way to read the capability containers it hands out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasource/containers.h"
#include "datasource/source_session.h"
#include "standins/twain_app/container_text.h"
#include "tests/datasource/fake_source_host.h"

namespace vx::test {

using namespace twain;

class SessionTest : public testing::Test {
  protected:
    SessionTest() {
        // Three pictures of widths 5, 8 and 3; the first has 15-byte rows, which memory-transfer
        // tests depend on.
        host.pictures = {PackedPicture(5, 3, 1), PackedPicture(8, 4, 2, 3937),
                         PackedPicture(3, 2, 3, 0)};
    }

    TW_UINT16 Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return session.FromApplication(&application, group, dat, msg, data);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        // The condition reported is the one left by the last failed triplet, so call this right
        // after the failure.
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
        // Two pictures are announced, so tests starting from state 6 find two transfers pending.
        if (state >= 6)
            Acquire(2);
        if (state >= 7) {
            TW_HANDLE handle = nullptr;
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            // The returned block is the test's to free; leaving it would show up in blocksAlive.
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
        // The container block belongs to the test, so it is freed whether the set succeeded or
        // not.
        host.FreeBlock(capability.hContainer);
        return rc;
    }

    // The container the source answers, as text (container_text.h); "FAILURE condition"
    // on failure.
    std::string Ask(TW_UINT16 cap, TW_UINT16 msg) {
        TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
        if (rc == TWRC_FAILURE)
            return "FAILURE " + std::to_string(Condition());
        // Take reads the container the source handed out and releases it, keeping the host's block
        // count balanced.
        const std::vector<std::uint8_t> bytes = host.Take(capability.hContainer);
        return (rc == TWRC_CHECKSTATUS ? "CHECKSTATUS " : "") +
               twainapp::DescribeContainer(capability.ConType, bytes);
    }

    FakeSourceHost host;
    SourceSession session{host};
    TW_IDENTITY application{};
};

}  // namespace vx::test
