#pragma once
// Where the browser window draws its thumbnail grid, in client pixels, written down as
// the window's own description gives it: never taken from the product's constants, so
// a wrong number there moves the drawing and not the expectation.

#include <windows.h>

namespace vx::test {

inline constexpr int kGridCells = 9;

// Top-left corner of each cell's picture area, row by row.
inline constexpr POINT kGridPoints[kGridCells] = {
    {21, 35},   {141, 35}, {261, 35},  {21, 165},  {141, 165},
    {261, 165}, {21, 295}, {141, 295}, {261, 295},
};

// The clickable picture area of a cell: 86 x 62 pixels from its grid point.
inline RECT PictureArea(int cell) {
    const POINT p = kGridPoints[cell];
    return {p.x, p.y, p.x + 86, p.y + 62};
}

// The frame area a click repaints: 15 left and 12 above the grid point to 101 right and
// 74 below it.
inline RECT CellArea(int cell) {
    const POINT p = kGridPoints[cell];
    return {p.x - 15, p.y - 12, p.x + 101, p.y + 74};
}

// A point inside a cell's picture area, where a click lands.
inline POINT PictureCentre(int cell) {
    const POINT p = kGridPoints[cell];
    return {p.x + 43, p.y + 31};
}

// The cell frames: 100 x 104 bitmaps laid out from the grid control's corner, which is
// at (14, 14) in both templates, stepping 120 pixels across and 129 down.
inline constexpr int kFrameWidth = 100;
inline constexpr int kFrameHeight = 104;
inline POINT FrameCorner(int cell) {
    return {14 + cell % 3 * 120, 14 + cell / 3 * 129};
}

// A thumbnail of w x h is centred on the picture area, both halves truncated.
inline POINT ThumbnailCorner(int cell, int w, int h) {
    const POINT p = kGridPoints[cell];
    return {p.x + (86 - w) / 2, p.y + (62 - h) / 2};
}

// The label's text starts here: 5 right of and 85 below the grid point.
inline POINT LabelCorner(int cell) {
    const POINT p = kGridPoints[cell];
    return {p.x + 5, p.y + 85};
}

}  // namespace vx::test
