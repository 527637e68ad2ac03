#pragma once
// The product's version: one place for the version resources of every shipped binary
// and for the installer packages (installer/CMakeLists.txt reads these lines).
#define VX_VERSION_MAJOR 2
#define VX_VERSION_MINOR 8
#define VX_VERSION_NUMBERS 2, 8, 0, 0
// The version as the product shows it: the about box, the caption, the list of
// installed programs.
#define VX_VERSION_TEXT "2.08"
