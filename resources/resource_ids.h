// Resource numbers of the two window programs, shared by the resource scripts and the
// C++ code. Plain #defines only, so windres can read this file too.
//
// The two browser templates use overlapping control numbers with different meanings
// (1007 is FROMFILE in the library's template and ACQUIRE in the program's), so every
// control name says which deliverable it belongs to: QUELLAM_ for Quellam.dll,
// PELORIN_ for Pelorin.exe.
#ifndef VX_RESOURCES_RESOURCE_IDS_H
#define VX_RESOURCES_RESOURCE_IDS_H

// --- Quellam.dll ----------------------------------------------------------------------
#define QUELLAM_IDD_BROWSER 9876
#define QUELLAM_IDD_PROGRESS 176
#define QUELLAM_IDB_FRAME 168
#define QUELLAM_IDB_FRAME_SELECTED 158

// Browser controls (template 9876) and the commands without a control.
#define QUELLAM_IDC_EXIT 1000
#define QUELLAM_IDC_ACQUIRE 1001
#define QUELLAM_IDC_DELETE 1002
#define QUELLAM_IDC_GRID 1004
#define QUELLAM_IDC_LOAD_FOLDER 1005
#define QUELLAM_IDC_FROMDSC 1006
#define QUELLAM_IDC_FROMFILE 1007
#define QUELLAM_IDC_TIPDSC 1008
#define QUELLAM_IDC_TIPFILE 1009
#define QUELLAM_IDC_USB 1011
#define QUELLAM_IDC_SERIAL 1012
#define QUELLAM_IDC_SELECT 1014
#define QUELLAM_IDC_PREV 1020
#define QUELLAM_IDC_NEXT 1021
#define QUELLAM_IDC_FIRST_ROWS 1022
#define QUELLAM_IDC_LAST_ROWS 1023

// Progress dialog (template 176): the bar is created over the hidden place marker.
#define QUELLAM_IDC_PROGRESS_PLACE 1007
#define QUELLAM_IDC_PROGRESS_TEXT 1008
#define QUELLAM_IDC_PROGRESS_BAR 333

// --- Pelorin.exe ----------------------------------------------------------------------
#define PELORIN_IDD_BROWSER 102
#define PELORIN_IDD_PROGRESS 129
#define PELORIN_IDD_ABOUTBOX 100
#define PELORIN_IDB_FRAME 161
#define PELORIN_IDB_FRAME_SELECTED 160
#define PELORIN_IDI_PROGRAM 128
#define PELORIN_IDS_OLE_INIT_FAILED 100
#define PELORIN_IDS_ABOUTBOX 101
#define IDM_ABOUTBOX 0x0010  // system-menu command of the about entry

// Browser controls (template 102).
#define PELORIN_IDC_GRID 1000
#define PELORIN_IDC_USB 1001
#define PELORIN_IDC_FROMDSC 1002
#define PELORIN_IDC_FROMFILE 1003
#define PELORIN_IDC_PREV 1004
#define PELORIN_IDC_NEXT 1005
#define PELORIN_IDC_DELETE 1006
#define PELORIN_IDC_ACQUIRE 1007
#define PELORIN_IDC_SELECT 1008
#define PELORIN_IDC_EXIT 1009
#define PELORIN_IDC_TIPDSC 1010
#define PELORIN_IDC_TIPFILE 1011

// Progress dialog (template 129).
#define PELORIN_IDC_PROGRESS_PLACE 1007
#define PELORIN_IDC_PROGRESS_TEXT 1008
#define PELORIN_IDC_PROGRESS_BAR 102

#endif  // VX_RESOURCES_RESOURCE_IDS_H
