#pragma once
// A still-image device whose lock, subscription, reset and status calls all succeed:
// the base of stand-in devices that differ only in how they answer escapes.

#include <cstdint>

#include "camera/still_image.h"

namespace vx::virtualcam {

class EscapeOnlyDevice : public StillImageDevice {
  public:
    bool LockDevice(std::uint32_t) override { return true; }
    bool UnLockDevice() override { return true; }
    bool Subscribe() override { return true; }
    bool UnSubscribe() override { return true; }
    bool DeviceReset() override { return true; }
    bool GetStatus() override { return true; }
};

}  // namespace vx::virtualcam
