#pragma once
// The texts the uninstall cleaner shows the user, in the product's wording.

namespace vx {

// Asked once, with Yes and No buttons, before anything is removed.
inline constexpr char kTextConfirmRemoval[] = "Confirm Device Removal ?";

}  // namespace vx
