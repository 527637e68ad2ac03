#include "tests/wine_support/bin_folder.h"

#include <windows.h>

#include <vector>

namespace vx::test {

std::string BinFolder() {
    // Long build paths are fine: grow the buffer until the whole name fits.
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            std::string folder(path.data(), length);
            return folder.substr(0, folder.find_last_of('\\') + 1);
        }
        path.resize(path.size() * 2);
    }
}

std::string BinPath(const std::string& name) {
    return BinFolder() + name;
}

}  // namespace vx::test
