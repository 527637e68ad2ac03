#pragma once
// The product's version: one place for the version resources of every shipped binary,
// the data source's identity and the installer packages (cmake/VxHelpers.cmake reads
// these lines).
#define VX_VERSION_MAJOR 2
#define VX_VERSION_MINOR 8
#define VX_VERSION_NUMBERS 2, 8, 0, 0
// The version as the product shows it: the about box, the caption, the list of
// installed programs.
#define VX_VERSION_TEXT "2.08"
// The maker, as the version resources and the data source's identity name it.
#define VX_COMPANY_NAME "KESTRA"
