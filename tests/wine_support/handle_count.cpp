/*
 * Counts this process's handles by reading the system handle table through
 * NtQuerySystemInformation, looked up at run time in ntdll. The table lists the handles of every
 * process, so only entries whose owner id is the current process are counted.
 */
#include "tests/wine_support/handle_count.h"

#include <cstdint>
#include <vector>

namespace vx::test {

DWORD HandleCount() {
    struct HandleEntry {
        ULONG ownerPid;
        UCHAR objectType;
        UCHAR flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    // If the export cannot be found, the count is 0.
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return 0;
    constexpr ULONG kSystemHandleInformation = 16;
    std::vector<std::uint8_t> buffer(1 << 16);
    ULONG needed = 0;
    // Any nonzero status doubles the buffer, 64 KiB then 128 KiB and so on, and gives up with 0
    // once it has grown past 64 MiB.
    while (query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                 &needed) != 0) {
        if (buffer.size() > (64u << 20))
            return 0;
        buffer.resize(buffer.size() * 2);
    }
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    // The entries follow the count, aligned to a pointer; never read past the buffer.
    const std::size_t room = (buffer.size() - sizeof(ULONG_PTR)) / sizeof(HandleEntry);
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    DWORD mine = 0;
    for (ULONG i = 0; i < count && i < room; ++i)
        mine += entries[i].ownerPid == GetCurrentProcessId() ? 1 : 0;
    return mine;
}

}  // namespace vx::test
