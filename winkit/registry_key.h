#pragma once
// Owns an open registry key and closes it. Opening and creating answer an empty key
// on failure, so callers test the key rather than a status code.

#include <windows.h>

#include <string>
#include <utility>

namespace winkit {

class RegistryKey {
  public:
    RegistryKey() = default;
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() { Close(); }
    RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    RegistryKey& operator=(RegistryKey&& other) noexcept {
        if (this != &other) {
            Close();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    static RegistryKey Open(HKEY parent, const std::string& path, REGSAM access) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(parent, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
            return {};
        return RegistryKey(key);
    }
    static RegistryKey Create(HKEY parent, const std::string& path, REGSAM access = KEY_WRITE) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return {};
        return RegistryKey(key);
    }

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

    // A REG_SZ value; an empty name is the key's default value.
    bool WriteString(const std::string& name, const std::string& value) const {
        return key_ != nullptr &&
               RegSetValueExA(key_, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }

    void Close() {
        if (key_ != nullptr)
            RegCloseKey(std::exchange(key_, nullptr));
    }

  private:
    HKEY key_ = nullptr;
};

}  // namespace winkit
