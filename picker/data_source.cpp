#include "picker/data_source.h"

#include <windows.h>

#include <array>

#include "browser/browser.h"

namespace {

// TWAIN's entry point: origin identity, data group, data argument type, message, data.
using DsEntry = std::uint16_t(WINAPI*)(void* origin, std::uint32_t group, std::uint16_t type,
                                       std::uint16_t message, void* data);

// The size of a TWAIN identity record. The data source does not read it; it goes
// zero-filled rather than with whatever the stack held.
constexpr std::size_t kIdentitySize = 156;

}  // namespace

std::string& DataSourcePath() {
    static std::string path;
    return path;
}

bool CallDataSource(std::uint16_t message, std::uint32_t data) {
    // A copy: the data source may connect again, replacing the path, during the call.
    const std::string path = DataSourcePath();
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr)
        return false;
    auto entry =
        reinterpret_cast<DsEntry>(reinterpret_cast<void*>(GetProcAddress(module, "DS_Entry")));
    if (entry == nullptr) {
        FreeLibrary(module);
        return false;
    }
    std::array<unsigned char, kIdentitySize> identity{};
    entry(identity.data(), vx::DG_PICKER, 0, message,
          reinterpret_cast<void*>(static_cast<std::uintptr_t>(data)));
    FreeLibrary(module);
    return true;
}
