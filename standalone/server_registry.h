#pragma once
// Writes the registry entries of a local automation server under
// HKEY_LOCAL_MACHINE\Software\Classes, where the system looks the class up.

#include <windows.h>

// False when any entry could not be written.
bool WriteLocalServerEntries(const char* progId, const CLSID& classId, const char* programPath);
