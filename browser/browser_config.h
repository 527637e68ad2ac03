#pragma once
// What differs between the library's picker and the stand-alone program: control
// numbers, resources and which commands exist. One browser implementation serves both
// through this table.

#include <array>
#include <cstdint>

namespace vx {

struct BrowserControls {
    int exit;
    int acquire;
    int del;  // DELETE
    int fromDsc;
    int fromFile;
    int prev;
    int next;
    int select;
    int usb;
    int gridArea;  // the hidden static frame that marks the grid
    int tipDsc;
    int tipFile;
    // Commands without a control of their own in the template; 0 where they do not exist.
    int serial;
    int folderLoad;
    int firstRows;
    int lastRows;
};

struct BrowserConfig {
    int dialogTemplate;
    int progressTemplate;
    int progressBarId;
    int frameBitmap;
    int selectedFrameBitmap;
    BrowserControls ids;
    // What a long command disables while it runs, in order.
    std::array<int, 10> commandControls;
    // The bitmap buttons in binding order; 0 ends the list.
    std::array<int, 15> buttons;
    bool serialTransport;  // the library also reaches the camera over RS-232
    bool handsOff;         // ACQUIRE hands pictures to a data source
    bool folderLoad;       // command 1005
    bool waitCursor;       // FROMDSC shows the wait cursor
    bool acquireStaysOff;  // after a save ACQUIRE is left disabled
};

// The picker of the library: template 9876.
inline constexpr BrowserConfig kQuellamBrowser{
    .dialogTemplate = 9876,
    .progressTemplate = 176,
    .progressBarId = 333,
    .frameBitmap = 168,
    .selectedFrameBitmap = 158,
    .ids = {.exit = 1000,
            .acquire = 1001,
            .del = 1002,
            .fromDsc = 1006,
            .fromFile = 1007,
            .prev = 1020,
            .next = 1021,
            .select = 1014,
            .usb = 1011,
            .gridArea = 1004,
            .tipDsc = 1008,
            .tipFile = 1009,
            .serial = 1012,
            .folderLoad = 1005,
            .firstRows = 1022,
            .lastRows = 1023},
    .commandControls = {1004, 1011, 1006, 1007, 1020, 1021, 1002, 1001, 1014, 1000},
    .buttons = {1000, 1001, 1002, 1005, 1006, 1007, 1023, 1020, 1021, 1022, 1012, 1011, 1014, 1008,
                1009},
    .serialTransport = true,
    .handsOff = true,
    .folderLoad = true,
    .waitCursor = true,
    .acquireStaysOff = false,
};

// The stand-alone program's main dialog: template 102, USB only.
inline constexpr BrowserConfig kPelorinBrowser{
    .dialogTemplate = 102,
    .progressTemplate = 129,
    .progressBarId = 102,
    .frameBitmap = 161,
    .selectedFrameBitmap = 160,
    .ids = {.exit = 1009,
            .acquire = 1007,
            .del = 1006,
            .fromDsc = 1002,
            .fromFile = 1003,
            .prev = 1004,
            .next = 1005,
            .select = 1008,
            .usb = 1001,
            .gridArea = 1000,
            .tipDsc = 1010,
            .tipFile = 1011,
            .serial = 0,
            .folderLoad = 0,
            .firstRows = 0,
            .lastRows = 0},
    .commandControls = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009},
    .buttons = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011},
    .serialTransport = false,
    .handsOff = false,
    .folderLoad = false,
    .waitCursor = false,
    .acquireStaysOff = true,
};

}  // namespace vx
