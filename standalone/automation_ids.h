#pragma once
// The fixed identities of the program's automation class. Clients find the class by
// its ProgID; the ids never change between versions.

#include <windows.h>

// The class a client creates: "Pelorin.Application".
inline constexpr char kPelorinProgId[] = "Pelorin.Application";
inline constexpr CLSID CLSID_Pelorin = {
    0xa3b671b8, 0xe597, 0x473a, {0x8e, 0xac, 0x10, 0x8a, 0x99, 0x85, 0x33, 0xa4}};
// The dispatch interface of the class (no methods, no properties).
inline constexpr IID IID_IPelorin = {
    0x15bf7d57, 0x5659, 0x4566, {0x82, 0x3f, 0xe6, 0x5c, 0x42, 0x5a, 0xd3, 0x5b}};
