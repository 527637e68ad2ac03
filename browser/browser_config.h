#pragma once
// What differs between the library's picker and the stand-alone program: control
// numbers, resources and which commands exist. One browser implementation serves both
// through this table. The numbers are the resource scripts' own (resource_ids.h).

#include <array>
#include <cstdint>

#include "resources/resource_ids.h"

namespace vx {

// The commands a deliverable takes, by number, each run by the browser's member named
// beside it (Browser::RunCommand binds them); 0 where the deliverable has no such
// command. A command with a button in the template has the button's number, so the
// browser shows, enables and repaints the button by it too.
struct BrowserCommands {
    int exit;        // Exit
    int acquire;     // Acquire: the hand-off of pictures to a data source
    int del;         // DeleteSelected (DELETE)
    int fromDsc;     // DownloadFromCamera
    int fromFile;    // SaveToFolder
    int prev;        // Prev
    int next;        // Next
    int select;      // SelectAll
    int usb;         // OpenUsbLink
    int serial;      // OpenSerialLink; its button is pushed while the serial link is open
    int folderLoad;  // LoadFolder
    int firstRows;   // FirstRows
    int lastRows;    // LastRows
};

// Controls of the template that are no command.
struct BrowserControls {
    int gridArea;  // the hidden static frame that marks the grid
    int tipDsc;    // the captions under the two download buttons, always disabled
    int tipFile;
};

// The progress window: its template, the hidden control the bar is created over, the
// text line, and the number the bar gets.
struct ProgressControls {
    int dialogTemplate;
    int barPlace;
    int text;
    int bar;
};

struct BrowserConfig {
    int dialogTemplate;
    ProgressControls progress;
    int frameBitmap;
    int selectedFrameBitmap;
    BrowserCommands commands;
    BrowserControls controls;
    // What a long command disables while it runs and enables again after, in order; 0
    // ends the list.
    std::array<int, 10> commandControls;
    // The bitmap buttons in binding order; 0 ends the list.
    std::array<int, 15> buttons;
    bool serialTransport;  // the library also reaches the camera over RS-232
    bool waitCursor;       // FROMDSC shows the wait cursor

    // The deliverable hands pictures to a data source (it has ACQUIRE); without one,
    // EXIT ends the program instead of asking the data source to close the picker.
    constexpr bool handsPicturesOn() const { return commands.acquire != 0; }
};

// The picker of the library: template 9876.
inline constexpr BrowserConfig kQuellamBrowser{
    .dialogTemplate = QUELLAM_IDD_BROWSER,
    .progress = {.dialogTemplate = QUELLAM_IDD_PROGRESS,
                 .barPlace = QUELLAM_IDC_PROGRESS_PLACE,
                 .text = QUELLAM_IDC_PROGRESS_TEXT,
                 .bar = QUELLAM_IDC_PROGRESS_BAR},
    .frameBitmap = QUELLAM_IDB_FRAME,
    .selectedFrameBitmap = QUELLAM_IDB_FRAME_SELECTED,
    .commands = {.exit = QUELLAM_IDC_EXIT,
                 .acquire = QUELLAM_IDC_ACQUIRE,
                 .del = QUELLAM_IDC_DELETE,
                 .fromDsc = QUELLAM_IDC_FROMDSC,
                 .fromFile = QUELLAM_IDC_FROMFILE,
                 .prev = QUELLAM_IDC_PREV,
                 .next = QUELLAM_IDC_NEXT,
                 .select = QUELLAM_IDC_SELECT,
                 .usb = QUELLAM_IDC_USB,
                 .serial = QUELLAM_IDC_SERIAL,
                 .folderLoad = QUELLAM_IDC_LOAD_FOLDER,
                 .firstRows = QUELLAM_IDC_FIRST_ROWS,
                 .lastRows = QUELLAM_IDC_LAST_ROWS},
    .controls = {.gridArea = QUELLAM_IDC_GRID,
                 .tipDsc = QUELLAM_IDC_TIPDSC,
                 .tipFile = QUELLAM_IDC_TIPFILE},
    .commandControls = {QUELLAM_IDC_GRID, QUELLAM_IDC_USB, QUELLAM_IDC_FROMDSC,
                        QUELLAM_IDC_FROMFILE, QUELLAM_IDC_PREV, QUELLAM_IDC_NEXT,
                        QUELLAM_IDC_DELETE, QUELLAM_IDC_ACQUIRE, QUELLAM_IDC_SELECT,
                        QUELLAM_IDC_EXIT},
    .buttons = {QUELLAM_IDC_EXIT, QUELLAM_IDC_ACQUIRE, QUELLAM_IDC_DELETE, QUELLAM_IDC_LOAD_FOLDER,
                QUELLAM_IDC_FROMDSC, QUELLAM_IDC_FROMFILE, QUELLAM_IDC_LAST_ROWS, QUELLAM_IDC_PREV,
                QUELLAM_IDC_NEXT, QUELLAM_IDC_FIRST_ROWS, QUELLAM_IDC_SERIAL, QUELLAM_IDC_USB,
                QUELLAM_IDC_SELECT, QUELLAM_IDC_TIPDSC, QUELLAM_IDC_TIPFILE},
    .serialTransport = true,
    .waitCursor = true,
};

// The stand-alone program's main dialog: template 102, USB only, no hand-off. Its
// ACQUIRE button is no command: the template disables it, and no command turns it on.
inline constexpr BrowserConfig kPelorinBrowser{
    .dialogTemplate = PELORIN_IDD_BROWSER,
    .progress = {.dialogTemplate = PELORIN_IDD_PROGRESS,
                 .barPlace = PELORIN_IDC_PROGRESS_PLACE,
                 .text = PELORIN_IDC_PROGRESS_TEXT,
                 .bar = PELORIN_IDC_PROGRESS_BAR},
    .frameBitmap = PELORIN_IDB_FRAME,
    .selectedFrameBitmap = PELORIN_IDB_FRAME_SELECTED,
    .commands = {.exit = PELORIN_IDC_EXIT,
                 .acquire = 0,
                 .del = PELORIN_IDC_DELETE,
                 .fromDsc = PELORIN_IDC_FROMDSC,
                 .fromFile = PELORIN_IDC_FROMFILE,
                 .prev = PELORIN_IDC_PREV,
                 .next = PELORIN_IDC_NEXT,
                 .select = PELORIN_IDC_SELECT,
                 .usb = PELORIN_IDC_USB,
                 .serial = 0,
                 .folderLoad = 0,
                 .firstRows = 0,
                 .lastRows = 0},
    .controls = {.gridArea = PELORIN_IDC_GRID,
                 .tipDsc = PELORIN_IDC_TIPDSC,
                 .tipFile = PELORIN_IDC_TIPFILE},
    .commandControls = {PELORIN_IDC_GRID, PELORIN_IDC_USB, PELORIN_IDC_FROMDSC,
                        PELORIN_IDC_FROMFILE, PELORIN_IDC_PREV, PELORIN_IDC_NEXT,
                        PELORIN_IDC_DELETE, PELORIN_IDC_SELECT, PELORIN_IDC_EXIT},
    .buttons = {PELORIN_IDC_USB, PELORIN_IDC_FROMDSC, PELORIN_IDC_FROMFILE, PELORIN_IDC_PREV,
                PELORIN_IDC_NEXT, PELORIN_IDC_DELETE, PELORIN_IDC_ACQUIRE, PELORIN_IDC_SELECT,
                PELORIN_IDC_EXIT, PELORIN_IDC_TIPDSC, PELORIN_IDC_TIPFILE},
    .serialTransport = false,
    .waitCursor = false,
};

}  // namespace vx
