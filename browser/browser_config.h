#pragma once
// What differs between the library's picker and the stand-alone program: control
// numbers, resources and which commands exist. One browser implementation serves both
// through this table. The numbers are the resource scripts' own (resource_ids.h).

#include <array>
#include <cstdint>

#include "resources/resource_ids.h"

namespace vx {

// The controls the browser enables, shows, draws or lays the grid out from; a number
// without a control in the template is simply not found.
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
    int serial;  // the serial button, pushed while the serial link is open
};

// The command numbers a deliverable takes, each run by the browser's member of the same
// job (Browser::RunCommand binds them); 0 where the deliverable has no such command.
struct BrowserCommands {
    int exit;        // Exit
    int acquire;     // Acquire: the hand-off of pictures to a data source
    int del;         // DeleteSelected
    int fromDsc;     // DownloadFromCamera
    int fromFile;    // SaveToFolder
    int prev;        // Prev
    int next;        // Next
    int select;      // SelectAll
    int usb;         // OpenUsbLink
    int serial;      // OpenSerialLink
    int folderLoad;  // LoadFolder
    int firstRows;   // FirstRows
    int lastRows;    // LastRows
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
    BrowserControls ids;
    BrowserCommands commands;
    // What a long command disables while it runs, in order. Enabling them again leaves
    // a control whose command the deliverable lacks as the template made it.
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
    .ids = {.exit = QUELLAM_IDC_EXIT,
            .acquire = QUELLAM_IDC_ACQUIRE,
            .del = QUELLAM_IDC_DELETE,
            .fromDsc = QUELLAM_IDC_FROMDSC,
            .fromFile = QUELLAM_IDC_FROMFILE,
            .prev = QUELLAM_IDC_PREV,
            .next = QUELLAM_IDC_NEXT,
            .select = QUELLAM_IDC_SELECT,
            .usb = QUELLAM_IDC_USB,
            .gridArea = QUELLAM_IDC_GRID,
            .tipDsc = QUELLAM_IDC_TIPDSC,
            .tipFile = QUELLAM_IDC_TIPFILE,
            .serial = QUELLAM_IDC_SERIAL},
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

// The stand-alone program's main dialog: template 102, USB only.
inline constexpr BrowserConfig kPelorinBrowser{
    .dialogTemplate = PELORIN_IDD_BROWSER,
    .progress = {.dialogTemplate = PELORIN_IDD_PROGRESS,
                 .barPlace = PELORIN_IDC_PROGRESS_PLACE,
                 .text = PELORIN_IDC_PROGRESS_TEXT,
                 .bar = PELORIN_IDC_PROGRESS_BAR},
    .frameBitmap = PELORIN_IDB_FRAME,
    .selectedFrameBitmap = PELORIN_IDB_FRAME_SELECTED,
    .ids = {.exit = PELORIN_IDC_EXIT,
            .acquire = PELORIN_IDC_ACQUIRE,
            .del = PELORIN_IDC_DELETE,
            .fromDsc = PELORIN_IDC_FROMDSC,
            .fromFile = PELORIN_IDC_FROMFILE,
            .prev = PELORIN_IDC_PREV,
            .next = PELORIN_IDC_NEXT,
            .select = PELORIN_IDC_SELECT,
            .usb = PELORIN_IDC_USB,
            .gridArea = PELORIN_IDC_GRID,
            .tipDsc = PELORIN_IDC_TIPDSC,
            .tipFile = PELORIN_IDC_TIPFILE,
            .serial = 0},
    // No hand-off: ACQUIRE stays as the template made it, disabled.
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
    .commandControls = {PELORIN_IDC_GRID, PELORIN_IDC_USB, PELORIN_IDC_FROMDSC,
                        PELORIN_IDC_FROMFILE, PELORIN_IDC_PREV, PELORIN_IDC_NEXT,
                        PELORIN_IDC_DELETE, PELORIN_IDC_ACQUIRE, PELORIN_IDC_SELECT,
                        PELORIN_IDC_EXIT},
    .buttons = {PELORIN_IDC_USB, PELORIN_IDC_FROMDSC, PELORIN_IDC_FROMFILE, PELORIN_IDC_PREV,
                PELORIN_IDC_NEXT, PELORIN_IDC_DELETE, PELORIN_IDC_ACQUIRE, PELORIN_IDC_SELECT,
                PELORIN_IDC_EXIT, PELORIN_IDC_TIPDSC, PELORIN_IDC_TIPFILE},
    .serialTransport = false,
    .waitCursor = false,
};

}  // namespace vx
