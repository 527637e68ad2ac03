#pragma once
// The texts the browser shows, in the product's wording. Those with a format take
// their argument through Format* below.

#include <string>

namespace vx {

inline constexpr char kTextSelectFirst[] = "Select at least one image!";
inline constexpr char kTextCorruptedThumbnails[] = "Some files are corrupted";
inline constexpr char kTextNoDataSource[] = "Could not find TWAIN DS file";
inline constexpr char kTextCorruptedPicture[] = "Can't download this file, it is corrupted";
inline constexpr char kTextTooManyForDataSource[] =
    "Warning Message for Photo Delux \n Selected pictures number <= 30 !! \n If continue ?";

// "The %s has already exist.\nDo you want to overwrite this file ?"
std::string FormatOverwriteQuestion(const std::string& path);
// "Do you want to delete %d image(s)?"
std::string FormatDeleteQuestion(int count);
// "%d of %d"
std::string FormatProgress(int done, int total);
// What a save could not do: the pictures whose download yielded nothing (or not the
// whole file), and those that cannot be a file in the chosen folder (their name does not
// allow it, or a folder stands in its place). Each list holds one name per line; an
// empty list is left out.
std::string FormatNotSaved(const std::string& notDownloaded, const std::string& refusedNames = {});
// The pictures a delete could not remove from the camera or the disk.
std::string FormatNotDeleted(const std::string& names);
// A target file that could not be written.
std::string FormatCannotWrite(const std::string& path);

}  // namespace vx
