/*
 * Makes the test program act as a data source: DS_Entry records each call as a Notification in one
 * file-wide list, stamped with the label of the innermost live Calling, then runs the reaction set
 * through OnNotification. OwnDataSource works on that shared state only through its members, and
 * clears the list when it is built and when it is destroyed. Calling swaps its label in and puts
 * the outer one back when it ends.
 */
#include "tests/picker_wine_handoff/own_data_source.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace vx::test {
namespace {

// Number of bytes of the origin block checked when deciding whether it arrived zero-filled.
constexpr std::size_t kIdentitySize = 156;

std::vector<Notification> g_calls;
std::function<void(const Notification&)> g_react;
std::string g_during;

}  // namespace

std::ostream& operator<<(std::ostream& out, const Notification& n) {
    return out << "{group 0x" << std::hex << n.group << " type " << std::dec << n.type
               << " message 0x" << std::hex << n.message << std::dec << " data " << n.data
               << (n.identityZero ? " zero identity" : " identity not zero") << " during '"
               << n.during << "'}";
}

Notification Ready(std::uintptr_t pictures, const std::string& during) {
    return Notification{kGroupPicker, 0, kPickerReady, pictures, true, during};
}

Notification Close(const std::string& during) {
    return Notification{kGroupPicker, 0, kPickerClose, 0, true, during};
}

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

OwnDataSource::OwnDataSource() {
    Clear();
}

OwnDataSource::~OwnDataSource() {
    // With the reaction dropped, later DS_Entry calls only record.
    g_react = nullptr;
    g_calls.clear();
}

const std::vector<Notification>& OwnDataSource::calls() const {
    return g_calls;
}

void OwnDataSource::Clear() {
    g_calls.clear();
}

void OwnDataSource::OnNotification(std::function<void(const Notification&)> react) {
    g_react = std::move(react);
}

// std::exchange keeps the outer label for the destructor, so nested Callings must end in reverse
// order of creation.
Calling::Calling(std::string what) : previous_(std::exchange(g_during, std::move(what))) {}

Calling::~Calling() {
    g_during = previous_;
}

}  // namespace vx::test

// The data source's entry point, found by the picker with GetProcAddress on this program.
extern "C" __declspec(dllexport) std::uint16_t WINAPI
    DS_Entry(void* origin, std::uint32_t group, std::uint16_t type, std::uint16_t message,
             void* data) {
    using namespace vx::test;
    const auto* identity = static_cast<const unsigned char*>(origin);
    // A null origin counts as not zero, since nothing is read from it.
    const bool zero = identity != nullptr && std::all_of(identity, identity + kIdentitySize,
                                                         [](unsigned char b) { return b == 0; });
    const Notification n{group, type,    message, reinterpret_cast<std::uintptr_t>(data),
                         zero,  g_during};
    g_calls.push_back(n);
    if (g_react) {
        // A copy: the reaction may replace itself.
        const auto react = g_react;
        react(n);
    }
    // Every call returns 0, whatever was recorded or done by the reaction.
    return 0;
}
