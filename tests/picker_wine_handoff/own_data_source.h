#pragma once
// The test program plays the data source: it exports DS_Entry itself and passes its own
// path to UI_CONNECT, so the picker's LoadLibraryA of that path finds the running
// program and its notifications land here, in the test's thread.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {

struct Notification {
    std::uint32_t group = 0;
    std::uint16_t type = 0;
    std::uint16_t message = 0;
    std::uintptr_t data = 0;
    bool identityZero = false;  // the 156-byte origin block arrived zero-filled
    std::string during;         // what the test was calling when it came (see Calling)
    bool operator==(const Notification&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Notification& n);

inline constexpr std::uint32_t kGroupPicker = 0x4001;
inline constexpr std::uint16_t kPickerReady = 0x4001;
inline constexpr std::uint16_t kPickerClose = 0x4002;

Notification Ready(std::uintptr_t pictures, const std::string& during = "");
Notification Close(const std::string& during = "");

// This program's own path: what a data source passes to UI_CONNECT.
std::string OwnPath();

// Records every call of DS_Entry while it lives; `react` (if set) runs inside the
// call, after it is recorded, as a data source answering the notification.
class OwnDataSource {
  public:
    OwnDataSource();
    ~OwnDataSource();
    OwnDataSource(const OwnDataSource&) = delete;
    OwnDataSource& operator=(const OwnDataSource&) = delete;

    const std::vector<Notification>& calls() const;
    void Clear();
    void OnNotification(std::function<void(const Notification&)> react);
};

// Marks the calls made into the library while it lives: a notification that comes
// meanwhile records `what` as its `during`.
class Calling {
  public:
    explicit Calling(std::string what);
    ~Calling();
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

  private:
    std::string previous_;
};

}  // namespace vx::test
