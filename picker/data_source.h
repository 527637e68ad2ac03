#pragma once
// The way back to the data source that loaded the library: one call of its TWAIN
// entry point.

#include <cstdint>
#include <string>

// Loads the data source module by its path (one more reference: it is loaded
// already), calls its "DS_Entry" with the picker's data group and `message`, and
// releases the reference. False when the module or the entry cannot be had.
bool CallDataSource(const std::string& path, std::uint16_t message, std::uint32_t data);
