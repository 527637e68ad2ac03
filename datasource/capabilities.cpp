/*
 * Answers an application's capability queries and sets for the data source. Query and Set both
 * first reject capabilities outside kSupported. Only the transfer count and mechanism can be
 * changed, and they are kept in transferCount_ and mechanism_. Resolutions and physical sizes are
 * computed from the PictureGeometry passed in. After a successful change of count or mechanism,
 * Set answers like MSG_GETCURRENT, so the application sees the value now in force.
 */
#include "datasource/capabilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace twain {
namespace {

// This order is the order CAP_SUPPORTEDCAPS reports. A capability missing here fails every query
// and set with TWCC_CAPUNSUPPORTED, even if a case below handles it.
constexpr TW_UINT16 kSupported[] = {
    CAP_SUPPORTEDCAPS, CAP_XFERCOUNT,     CAP_UICONTROLLABLE, CAP_INDICATORS,      ICAP_XFERMECH,
    ICAP_PIXELTYPE,    ICAP_BITDEPTH,     ICAP_COMPRESSION,   ICAP_UNITS,          ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,  ICAP_PLANARCHUNKY, ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT,
};

// Its order fixes the index passed with the ICAP_XFERMECH enumeration below: native 0, memory 1.
constexpr TW_UINT32 kMechanisms[] = {TWSX_NATIVE, TWSX_MEMORY};
constexpr double kMetresPerInch = 0.0254;

// Capabilities an application may only read: the source's nature, not a choice.
bool ReadOnly(TW_UINT16 cap) {
    return cap == CAP_SUPPORTEDCAPS || cap == CAP_UICONTROLLABLE || cap == ICAP_PHYSICALWIDTH ||
           cap == ICAP_PHYSICALHEIGHT;
}

// The one value of a capability that has a single fixed value the application may
// set (to that value) but not change.
bool FixedValue(TW_UINT16 cap, TW_UINT16* itemType, TW_UINT32* value) {
    switch (cap) {
        case CAP_INDICATORS:  // the picker always shows its progress window
            *itemType = TWTY_BOOL, *value = 1;
            return true;
        case ICAP_PIXELTYPE:
            *itemType = TWTY_UINT16, *value = TWPT_RGB;
            return true;
        case ICAP_BITDEPTH:
            *itemType = TWTY_UINT16, *value = 24;
            return true;
        case ICAP_COMPRESSION:
            *itemType = TWTY_UINT16, *value = TWCP_NONE;
            return true;
        case ICAP_UNITS:
            *itemType = TWTY_UINT16, *value = TWUN_INCHES;
            return true;
        case ICAP_PLANARCHUNKY:
            *itemType = TWTY_UINT16, *value = TWPC_CHUNKY;
            return true;
        default:
            return false;
    }
}

CapabilityAnswer Failure(TW_UINT16 condition) {
    return CapabilityAnswer{TWRC_FAILURE, condition, 0, {}};
}

CapabilityAnswer Answer(TW_UINT16 conType, Container container, TW_UINT16 rc = TWRC_SUCCESS) {
    return CapabilityAnswer{rc, TWCC_SUCCESS, conType, std::move(container)};
}

TW_FIX32 Resolution(std::int32_t pelsPerMeter) {
    return ToFix32(DotsPerInch(pelsPerMeter));
}

TW_FIX32 Inches(std::int32_t pixels, std::int32_t pelsPerMeter) {
    // Pixel count divided by dots per inch: 1792 pixels at 3780 per metre gives about 18.66
    // inches.
    return ToFix32(pixels / DotsPerInch(pelsPerMeter));
}

// A FIX32 capability's value for this picture; false for other capabilities.
bool Fix32Value(TW_UINT16 cap, const PictureGeometry& picture, TW_FIX32* value) {
    switch (cap) {
        case ICAP_XRESOLUTION:
            *value = Resolution(picture.xPelsPerMeter);
            return true;
        case ICAP_YRESOLUTION:
            *value = Resolution(picture.yPelsPerMeter);
            return true;
        case ICAP_PHYSICALWIDTH:
            *value = Inches(picture.width, picture.xPelsPerMeter);
            return true;
        case ICAP_PHYSICALHEIGHT:
            *value = Inches(picture.height, picture.yPelsPerMeter);
            return true;
        default:
            return false;
    }
}

// Read-only capabilities report only the three get operations; the others add set and reset.
TW_INT32 SupportFlags(TW_UINT16 cap) {
    const TW_INT32 read = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
    return ReadOnly(cap) ? read : read | TWQC_SET | TWQC_RESET;
}

}  // namespace

PictureGeometry NominalPicture() {
    return PictureGeometry{1792, 1200, 2835, 2835};
}

double DotsPerInch(std::int32_t pelsPerMeter) {
    // Pixels per metre times metres per inch, so 3780 gives 96.012 dpi. A zero or negative count
    // falls back to 72, which also keeps Inches from dividing by zero.
    return pelsPerMeter > 0 ? pelsPerMeter * kMetresPerInch : 72.0;
}

std::span<const TW_UINT16> Capabilities::Supported() {
    return kSupported;
}

bool Capabilities::IsSupported(TW_UINT16 cap) {
    return std::find(std::begin(kSupported), std::end(kSupported), cap) != std::end(kSupported);
}

CapabilityAnswer Capabilities::Query(TW_UINT16 cap, TW_UINT16 msg, const PictureGeometry& picture) {
    if (!IsSupported(cap))
        return Failure(TWCC_CAPUNSUPPORTED);
    if (msg == MSG_QUERYSUPPORT)
        return Answer(TWON_ONEVALUE,
                      OneValue(TWTY_INT32, static_cast<TW_UINT32>(SupportFlags(cap))));
    // A reset restores the changeable values to their defaults and then answers like MSG_GET. For
    // fixed-value capabilities it changes nothing and just reports the value.
    if (msg == MSG_RESET) {
        if (ReadOnly(cap))
            return Failure(TWCC_CAPBADOPERATION);
        if (cap == CAP_XFERCOUNT)
            transferCount_ = -1;
        if (cap == ICAP_XFERMECH)
            mechanism_ = TWSX_NATIVE;
        msg = MSG_GET;
    }
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
        return Failure(TWCC_BADPROTOCOL);
    const bool wantDefault = msg == MSG_GETDEFAULT;

    if (cap == CAP_SUPPORTEDCAPS) {
        const std::vector<TW_UINT32> caps(std::begin(kSupported), std::end(kSupported));
        return Answer(TWON_ARRAY, Array(TWTY_UINT16, caps));
    }
    if (cap == CAP_XFERCOUNT) {
        // -1 is the default count. It is carried as a 16-bit unsigned item, so -1 becomes 0xFFFF.
        const TW_INT16 count = wantDefault ? TW_INT16{-1} : transferCount_;
        return Answer(TWON_ONEVALUE, OneValue(TWTY_INT16, static_cast<TW_UINT16>(count)));
    }
    if (cap == CAP_UICONTROLLABLE)  // the picker is the only way to choose pictures
        return Answer(TWON_ONEVALUE, OneValue(TWTY_BOOL, 0));
    if (cap == ICAP_XFERMECH) {
        const TW_UINT16 current = wantDefault ? TWSX_NATIVE : mechanism_;
        // MSG_GETCURRENT and MSG_GETDEFAULT get a single value. MSG_GET gets an enumeration of
        // kMechanisms, with index 1 passed when memory is current and 0 otherwise.
        if (msg != MSG_GET)
            return Answer(TWON_ONEVALUE, OneValue(TWTY_UINT16, current));
        return Answer(TWON_ENUMERATION,
                      Enumeration(TWTY_UINT16, kMechanisms, current == TWSX_MEMORY ? 1 : 0, 0));
    }
    TW_UINT16 itemType = 0;
    TW_UINT32 value = 0;
    if (FixedValue(cap, &itemType, &value))
        return Answer(TWON_ONEVALUE, OneValue(itemType, value));
    TW_FIX32 fix{};
    // The default of a resolution or physical size comes from NominalPicture, not from the current
    // picture.
    if (Fix32Value(cap, wantDefault ? NominalPicture() : picture, &fix))
        return Answer(TWON_ONEVALUE, OneValue(TWTY_FIX32, RawFix32(fix)));
    return Failure(TWCC_CAPUNSUPPORTED);
}

CapabilityAnswer Capabilities::Set(TW_UINT16 cap, TW_UINT16 conType,
                                   std::span<const std::uint8_t> container,
                                   const PictureGeometry& picture) {
    if (!IsSupported(cap))
        return Failure(TWCC_CAPUNSUPPORTED);
    if (ReadOnly(cap))
        return Failure(TWCC_CAPBADOPERATION);
    const std::optional<RequestedValue> request = ReadRequest(conType, container);
    const std::optional<double> number = request ? NumberOf(*request) : std::nullopt;
    if (!number)
        return Failure(TWCC_BADVALUE);
    // Any non-zero boolean is TRUE.
    const double wanted = request->itemType == TWTY_BOOL && *number != 0 ? 1 : *number;

    if (cap == CAP_XFERCOUNT) {
        // Accepts -1 or a whole number from 1 to 32767. Values such as 0, 2.5 or 40000 fail with
        // TWCC_BADVALUE and leave the count unchanged.
        if (wanted != -1 && !(wanted >= 1 && wanted <= 0x7FFF && wanted == std::floor(wanted)))
            return Failure(TWCC_BADVALUE);
        transferCount_ = static_cast<TW_INT16>(wanted);
        return Query(cap, MSG_GETCURRENT, picture);
    }
    if (cap == ICAP_XFERMECH) {
        if (wanted != TWSX_NATIVE && wanted != TWSX_MEMORY)
            return Failure(TWCC_BADVALUE);
        mechanism_ = static_cast<TW_UINT16>(wanted);
        return Query(cap, MSG_GETCURRENT, picture);
    }
    TW_UINT16 itemType = 0;
    TW_UINT32 value = 0;
    if (FixedValue(cap, &itemType, &value)) {
        // A fixed value can be set only to itself: ICAP_BITDEPTH accepts 24 and rejects 8.
        if (wanted != value)
            return Failure(TWCC_BADVALUE);
        return Answer(TWON_ONEVALUE, OneValue(itemType, value));
    }
    // A resolution: the picture's own is the only one, the nearest to any request. The
    // set succeeds with that value, and the application is told it was changed.
    TW_FIX32 fix{};
    if (!Fix32Value(cap, picture, &fix))
        return Failure(TWCC_CAPUNSUPPORTED);
    // 0.5 / 65536 * 2 is one FIX32 step, 1/65536. A request within that of the picture's value
    // counts as exact; anything further gets TWRC_CHECKSTATUS with the picture's value.
    const bool exact = std::fabs(wanted - FromFix32(fix)) < 0.5 / 65536.0 * 2;
    return Answer(TWON_ONEVALUE, OneValue(TWTY_FIX32, RawFix32(fix)),
                  exact ? TWRC_SUCCESS : TWRC_CHECKSTATUS);
}

}  // namespace twain
