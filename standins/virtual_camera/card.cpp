/*
 * Holds camera card files in memory under upper-case 8.3 names and derives from them the directory
 * records a camera would list. A card is filled either by FromFolder, which reads every matching
 * file of a folder and remembers the folder, or by AddPicture and AddFile. Lookups, renames and
 * deletes all compare upper-cased names. Directory builds records from the "S" files unless
 * SetDirectory has put its own list in place, and DeletePicture keeps the files, the folder and
 * such a list in step.
 */
#include "standins/virtual_camera/card.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vx::virtualcam {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// "S1234567.JPG" or "T1234567.JPG", any case.
bool IsCardName(const std::string& upper) {
    // Only the length, the first letter and the ".JPG" tail are checked; characters 1 to 7 may be
    // anything.
    return upper.size() == 12 && (upper[0] == 'S' || upper[0] == 'T') &&
           upper.compare(8, 4, ".JPG") == 0;
}

// Characters 1 to 7 of a card name: "S1234567.JPG" gives "1234567", which a picture and its
// thumbnail share.
std::string_view Key(std::string_view name) {
    return name.substr(1, 7);
}

}  // namespace

// Lays out 20 bytes, the numbers little-endian: name 0-7, extension 8-10, attributes 11, time
// 12-13, date 14-15, size 16-19. out must have room for all 20.
void CardRecord::WriteTo(std::uint8_t* out) const {
    std::memcpy(out, name.data(), 8);
    std::memcpy(out + 8, extension.data(), 3);
    out[11] = attributes;
    out[12] = static_cast<std::uint8_t>(time);
    out[13] = static_cast<std::uint8_t>(time >> 8);
    out[14] = static_cast<std::uint8_t>(date);
    out[15] = static_cast<std::uint8_t>(date >> 8);
    for (int i = 0; i < 4; ++i)
        out[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

std::optional<Card> Card::FromFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : it) {
        if (entry.is_regular_file(error) && IsCardName(Upper(entry.path().filename().string()))) {
            paths.push_back(entry.path());
        }
    }
    // Sorting on the upper-cased names gives the same order whatever case the folder uses, and
    // Directory lists the records in this order.
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return Upper(a.filename().string()) < Upper(b.filename().string());
    });
    Card card;
    card.folder_ = folder;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        // One unreadable file makes the whole folder fail, not just that file.
        if (!in)
            return std::nullopt;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        card.files_.push_back({Upper(path.filename().string()), std::move(bytes)});
    }
    return card;
}

void Card::AddPicture(std::string_view key, std::vector<std::uint8_t> picture,
                      std::vector<std::uint8_t> thumbnailFile) {
    const std::string seven = Upper(key.substr(0, 7));
    AddFile("S" + seven + ".JPG", std::move(picture));
    AddFile("T" + seven + ".JPG", std::move(thumbnailFile));
}

void Card::AddFile(std::string name, std::vector<std::uint8_t> bytes) {
    files_.push_back({Upper(name), std::move(bytes)});
}

std::vector<std::uint8_t> Card::MakeThumbnailFile(const std::vector<std::uint8_t>& jpeg) {
    // A 1000-byte stream gives max(28672, 2123 + 1000) = 28672 bytes; a 30000-byte stream gives
    // 32123.
    std::vector<std::uint8_t> file(
        std::max<std::size_t>(kThumbnailFileSize, kThumbnailStreamOffset + jpeg.size()), 0);
    std::copy(jpeg.begin(), jpeg.end(), file.begin() + kThumbnailStreamOffset);
    return file;
}

bool Card::RenamePicture(std::string_view key, std::string_view listed) {
    if (key.size() != 7 || listed.size() != 7)
        return false;
    bool renamed = false;
    for (const char letter : {'S', 'T'}) {
        // Locate upper-cases, so a lower-case key still matches. The new name is upper-cased as
        // well, so Find answers only to it.
        auto it = Locate(std::string(1, letter) + std::string(key) + ".JPG");
        if (it == files_.end())
            continue;
        it->name = Upper(std::string(1, letter) + std::string(listed) + ".JPG");
        renamed = true;
    }
    return renamed;
}

std::vector<Card::File>::iterator Card::Locate(std::string_view name) {
    const std::string upper = Upper(name);
    return std::find_if(files_.begin(), files_.end(),
                        [&](const File& f) { return f.name == upper; });
}

const std::vector<std::uint8_t>* Card::Find(std::string_view name) const {
    const std::string upper = Upper(name);
    for (const File& f : files_) {
        if (f.name == upper)
            return &f.bytes;
    }
    return nullptr;
}

bool Card::DeletePicture(std::string_view name) {
    if (Locate(name) == files_.end())
        return false;
    // The key comes from the name given, so naming either the "S" file or the "T" file deletes
    // both.
    const std::string key(Key(Upper(name)));
    for (const char letter : {'S', 'T'}) {
        // Each letter is located afresh because the erase below invalidates iterators into files_.
        auto it = Locate(std::string(1, letter) + key + ".JPG");
        if (it == files_.end())
            continue;
        if (folder_) {
            // The folder's own spelling may differ in case: remove what matches.
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(*folder_, error)) {
                if (Upper(entry.path().filename().string()) == it->name) {
                    std::filesystem::remove(entry.path(), error);
                }
            }
        }
        files_.erase(it);
    }
    if (directory_) {
        std::erase_if(*directory_, [&](const CardRecord& r) {
            // Records are matched on bytes 1 to 7 only, so the listed first letter does not
            // matter.
            return std::string_view(r.name.data() + 1, 7) == key;
        });
    }
    return true;
}

std::vector<CardRecord> Card::Directory() const {
    if (directory_)
        return *directory_;
    std::vector<CardRecord> records;
    for (const File& f : files_) {
        if (!IsCardName(f.name) || f.name[0] != 'S')
            continue;
        CardRecord r;
        // The stored first letter is replaced. The other record fields keep CardRecord's defaults,
        // and size is the byte count truncated to 32 bits.
        r.name[0] = directoryLetter;
        std::memcpy(r.name.data() + 1, f.name.data() + 1, 7);
        r.size = static_cast<std::uint32_t>(f.bytes.size());
        records.push_back(r);
    }
    return records;
}

}  // namespace vx::virtualcam
