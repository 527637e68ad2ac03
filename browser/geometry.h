#pragma once
// Client-area geometry of the thumbnail grid, in pixels: where each of the nine
// cells shows its picture and its frame. Portable, so the rules that depend on it
// (hit testing, what a click repaints) are tested without a window.

#include <array>
#include <cstdint>

namespace vx {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    // Left and top inclusive, right and bottom exclusive.
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int kGridCells = 9;
inline constexpr int kGridColumns = 3;

// Top-left corner of each cell's picture area, row by row.
inline constexpr std::array<Point, kGridCells> kGridPoints{{
    {21, 35},
    {141, 35},
    {261, 35},
    {21, 165},
    {141, 165},
    {261, 165},
    {21, 295},
    {141, 295},
    {261, 295},
}};

// The picture area of a cell: 86 x 62 pixels from its grid point.
inline constexpr std::int32_t kThumbAreaWidth = 86;
inline constexpr std::int32_t kThumbAreaHeight = 62;
// What the folder load repaints while it fills the grid: a whole reduced thumbnail.
inline constexpr std::int32_t kFolderFillWidth = 94;
inline constexpr std::int32_t kFolderFillHeight = 70;
// Frames step this much beyond their own size; labels sit this far from the grid point.
inline constexpr std::int32_t kFrameGapX = 20;
inline constexpr std::int32_t kFrameGapY = 25;
inline constexpr Point kLabelOffset{5, 85};

constexpr Rect ThumbRect(int cell) {
    const Point p = kGridPoints[static_cast<std::size_t>(cell)];
    return {p.x, p.y, p.x + kThumbAreaWidth, p.y + kThumbAreaHeight};
}

// The frame area of a cell: 116 x 86 pixels around its picture area.
constexpr Rect CellRect(int cell) {
    const Point p = kGridPoints[static_cast<std::size_t>(cell)];
    return {p.x - 15, p.y - 12, p.x + 101, p.y + 74};
}

constexpr Rect FolderFillRect(int cell) {
    const Point p = kGridPoints[static_cast<std::size_t>(cell)];
    return {p.x, p.y, p.x + kFolderFillWidth, p.y + kFolderFillHeight};
}

// Where a thumbnail of w x h is drawn: centred on the picture area, both halves
// truncated towards zero, so a wider thumbnail reaches left of its grid point.
constexpr Point ThumbOrigin(int cell, std::int32_t w, std::int32_t h) {
    const Point p = kGridPoints[static_cast<std::size_t>(cell)];
    return {p.x + (kThumbAreaWidth - w) / 2, p.y + (kThumbAreaHeight - h) / 2};
}

// Frame origin of a cell, laid out from the grid area's top-left corner.
constexpr Point FrameOrigin(Point gridArea, int cell, std::int32_t frameWidth,
                            std::int32_t frameHeight) {
    const int row = cell / kGridColumns;
    const int column = cell % kGridColumns;
    return {gridArea.x + column * (frameWidth + kFrameGapX),
            gridArea.y + row * (frameHeight + kFrameGapY)};
}

}  // namespace vx
