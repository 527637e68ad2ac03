#pragma once
// A capability container as one line of text, for the test application's record of
// what a source answered and for the tests that compare it:
//     ONEVALUE INT16 -1
//     ENUMERATION UINT16 0,2 current=0 default=0
//     ARRAY UINT16 0x1005,0x0001
// FIX32 values with two decimals; a container whose size does not match what it says
// gets "(container of N bytes)" appended.

#include <cstdint>
#include <span>
#include <string>

namespace twainapp {

std::string DescribeContainer(std::uint16_t conType, std::span<const std::uint8_t> bytes);

}  // namespace twainapp
