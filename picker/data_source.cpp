#include "picker/data_source.h"

#include <windows.h>

#include <array>

namespace {

// The data group of every call the picker makes: a value of its own, none that TWAIN
// defines.
constexpr std::uint32_t DG_PICKER = 0x4001;

// TWAIN's entry point: origin identity, data group, data argument type, message, data.
using DsEntry = std::uint16_t(WINAPI*)(void* origin, std::uint32_t group, std::uint16_t type,
                                       std::uint16_t message, void* data);

// The size of a TWAIN identity record. The data source does not read it; it goes
// zero-filled rather than with whatever the stack held.
constexpr std::size_t kIdentitySize = 156;

}  // namespace

bool CallDataSource(const std::string& path, std::uint16_t message, std::uint32_t data) {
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
    entry(identity.data(), DG_PICKER, 0, message,
          reinterpret_cast<void*>(static_cast<std::uintptr_t>(data)));
    FreeLibrary(module);
    return true;
}
