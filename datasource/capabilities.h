#pragma once
// The capabilities the camera's data source negotiates and what it answers for each:
// the values it supports, its current and default value, and what a set request that
// it cannot honour gets. The TWAIN states in which a message is allowed are the
// session's business (source_session.h); this is the table behind it.

#include <cstdint>
#include <span>

#include "datasource/containers.h"
#include "datasource/twain_defs.h"

namespace twain {

// What the picture answers depend on: the picture being transferred, or the camera's
// full-size picture while none is.
struct PictureGeometry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t xPelsPerMeter;  // 0 or less: not stated
    std::int32_t yPelsPerMeter;
};

// The camera's pictures: 1792 x 1200 at 2835 pixels per metre (72 dots per inch).
PictureGeometry NominalPicture();

// Dots per inch of a bitmap's pixels per metre; a header that states none is taken at
// the conventional 72.
double DotsPerInch(std::int32_t pelsPerMeter);

struct CapabilityAnswer {
    TW_UINT16 rc = TWRC_SUCCESS;
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_UINT16 conType = TWON_ONEVALUE;
    Container container;  // empty on failure
};

class Capabilities {
  public:
    // The capabilities CAP_SUPPORTEDCAPS lists, in its order.
    static std::span<const TW_UINT16> Supported();
    static bool IsSupported(TW_UINT16 cap);

    // MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT and MSG_RESET (which
    // puts the value back to its default and answers as MSG_GET does).
    CapabilityAnswer Query(TW_UINT16 cap, TW_UINT16 msg, const PictureGeometry& picture);
    // MSG_SET with the application's container.
    CapabilityAnswer Set(TW_UINT16 cap, TW_UINT16 conType, std::span<const std::uint8_t> container,
                         const PictureGeometry& picture);

    // -1: every picture the user acquires; N > 0: at most N of them.
    TW_INT16 transferCount() const { return transferCount_; }
    TW_UINT16 mechanism() const { return mechanism_; }

  private:
    TW_INT16 transferCount_ = -1;
    TW_UINT16 mechanism_ = TWSX_NATIVE;
};

}  // namespace twain
