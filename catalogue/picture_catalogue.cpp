/*
 * Keeps the listed pictures in a doubly linked list, with a cursor and a 1-based position_ that
 * gives the cursor's place from the head, or 0 when there is no cursor. AddPicture appends an
 * entry and moves the cursor onto it. Every removal goes through Unlink, which relinks the
 * neighbours, frees the entry and updates count_ and removals_. Navigation and selection calls
 * take offsets cut to their low eight bits, so 256 acts as 0. Each getter reads the cursor's entry
 * and gives null or 0 when there is none.
 */
#include "catalogue/picture_catalogue.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "catalogue/make_thumbnail.h"

namespace vx {
namespace {

// Counts and offsets are one byte wide; larger values wrap.
constexpr unsigned Low8(unsigned n) {
    // For example, 300 becomes 44 and 256 becomes 0.
    return n & 0xFFu;
}

// Length of `text` up to `limit`, never reading past the limit.
std::size_t BoundedLength(const char* text, std::size_t limit) {
    std::size_t length = 0;
    // Stops at the limit even when no terminator comes before it.
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

}  // namespace

PictureCatalogue::~PictureCatalogue() {
    RemoveAll();
}

void PictureCatalogue::AddPicture(const char* name, std::uint32_t pictureSize,
                                  std::uint32_t thumbnailSize, std::span<const std::uint8_t> dib) {
    // Nothrow: a failed allocation leaves the list as it was instead of unwinding
    // through the browser's message handler.
    PictureEntry* entry = new (std::nothrow) PictureEntry;
    if (entry == nullptr)
        return;
    entry->pictureSize_ = pictureSize;
    entry->thumbnailSize_ = thumbnailSize;
    // When MakeThumbnail refuses the bitmap, the entry still joins the list, with its thumbnail as
    // constructed.
    if (std::optional<DibImage> thumbnail = MakeThumbnail(dib)) {
        entry->thumbnail_ = std::move(*thumbnail);
    }
    if (name != nullptr) {
        // A longer name is cut, and not read past the cut.
        std::memcpy(entry->name_, name, BoundedLength(name, PictureEntry::kMaxNameLength));
    }

    if (tail_ == nullptr) {
        head_ = entry;
    } else {
        tail_->next_ = entry;
        entry->prev_ = tail_;
    }
    tail_ = entry;
    cursor_ = entry;
    ++count_;
    // The cursor is now on the tail, so its position equals the count: the third picture added
    // gives 3.
    position_ = count_;
}

void PictureCatalogue::Unlink(PictureEntry* entry) {
    // An entry with no predecessor is the head, so the head moves on to its follower.
    if (entry->prev_ != nullptr) {
        entry->prev_->next_ = entry->next_;
    } else {
        head_ = entry->next_;
    }
    if (entry->next_ != nullptr) {
        entry->next_->prev_ = entry->prev_;
    } else {
        tail_ = entry->prev_;
    }
    // The entry is freed here, so callers must not touch it after Unlink.
    delete entry;
    --count_;
    ++removals_;
}

bool PictureCatalogue::RemoveCurrent() {
    if (cursor_ == nullptr)
        return false;
    PictureEntry* removed = cursor_;
    if (removed->next_ != nullptr) {
        // The follower takes the removed entry's index.
        cursor_ = removed->next_;
    } else {
        // The tail: step back to the new tail, or to nothing when it was the only one.
        cursor_ = removed->prev_;
        // Removing the only entry takes position_ from 1 to 0 and leaves the cursor null.
        --position_;
    }
    Unlink(removed);
    return true;
}

bool PictureCatalogue::RemoveAll() {
    // Unlink frees the head and moves head_ on, so the loop ends when the list is empty.
    while (head_ != nullptr)
        Unlink(head_);
    cursor_ = nullptr;
    position_ = 0;
    return true;
}

bool PictureCatalogue::RemoveSelected() {
    // Where the cursor lands: its own entry if that survives, else the nearest
    // survivor after it, else the nearest before it.
    PictureEntry* landing = cursor_;
    // For example, with A B C D, the cursor on B, and B and C selected, the cursor lands on D. If
    // D is also selected, it lands on A.
    while (landing != nullptr && landing->selected_ != 0)
        landing = landing->next_;
    if (landing == nullptr) {
        landing = cursor_;
        while (landing != nullptr && landing->selected_ != 0)
            landing = landing->prev_;
    }

    bool removedAny = false;
    for (PictureEntry* entry = head_; entry != nullptr;) {
        // The follower is taken before Unlink frees the entry.
        PictureEntry* following = entry->next_;
        if (entry->selected_ != 0) {
            Unlink(entry);
            removedAny = true;
        }
        entry = following;
    }

    cursor_ = landing;
    position_ = 0;
    if (landing != nullptr) {
        // Counts the landing entry's 1-based index in the shortened list. The landing entry was
        // not selected, so the walk reaches it.
        for (const PictureEntry* entry = head_; entry != landing; entry = entry->next_) {
            ++position_;
        }
        ++position_;
    }
    return removedAny;
}

std::uint32_t PictureCatalogue::LookupThumbnailSize(const char* name) const {
    if (name == nullptr)
        return 0;
    for (const PictureEntry* entry = head_; entry != nullptr; entry = entry->next_) {
        // The first entry whose name matches exactly, with letter case counted, decides the
        // result.
        if (std::strcmp(entry->name_, name) == 0)
            return entry->thumbnailSize_;
    }
    return 0;
}

const char* PictureCatalogue::GetName() const {
    return cursor_ != nullptr ? cursor_->name_ : nullptr;
}

std::uint32_t PictureCatalogue::GetPictureSize() const {
    return cursor_ != nullptr ? cursor_->pictureSize_ : 0;
}

std::uint32_t PictureCatalogue::GetThumbnailSize() const {
    return cursor_ != nullptr ? cursor_->thumbnailSize_ : 0;
}

const DibImage* PictureCatalogue::GetThumbnail() const {
    return cursor_ != nullptr ? cursor_->thumbnail() : nullptr;
}

const BitmapInfoHeader* PictureCatalogue::GetPictureInfo() const {
    return cursor_ != nullptr ? &cursor_->pictureInfo_ : nullptr;
}

void PictureCatalogue::SetPictureInfo(const BitmapInfoHeader& info) {
    if (cursor_ != nullptr)
        cursor_->pictureInfo_ = info;
}

bool PictureCatalogue::Forward(unsigned n) {
    // When the steps run past the tail, the result is null and the cursor stays where it was. An
    // offset of 0 gives the cursor's own entry.
    PictureEntry* target = EntryAfterCursor(n);
    if (target == nullptr)
        return false;
    cursor_ = target;
    position_ += static_cast<std::int32_t>(Low8(n));
    return true;
}

bool PictureCatalogue::Back(unsigned n) {
    if (cursor_ == nullptr)
        return false;
    // Stops at the head without failing: Back(5) from the second entry goes to the first and still
    // returns true.
    for (unsigned steps = Low8(n); steps > 0 && cursor_->prev_ != nullptr; --steps) {
        cursor_ = cursor_->prev_;
        --position_;
    }
    return true;
}

bool PictureCatalogue::ToFirst() {
    // Returns false when the cursor is already on the head, which includes an empty list with both
    // null.
    if (cursor_ == head_)
        return false;
    cursor_ = head_;
    position_ = 1;
    return true;
}

bool PictureCatalogue::ToFirstSelected() {
    std::int32_t index = 1;
    for (PictureEntry* entry = head_; entry != nullptr; entry = entry->next_, ++index) {
        if (entry->selected_ != 0) {
            cursor_ = entry;
            position_ = index;
            return true;
        }
    }
    return false;
}

bool PictureCatalogue::ToNextSelected() {
    if (cursor_ == nullptr)
        return false;
    // Relies on position_ being the cursor's 1-based index, so the indices of the entries found
    // after it stay right.
    std::int32_t index = position_ + 1;
    for (PictureEntry* entry = cursor_->next_; entry != nullptr; entry = entry->next_, ++index) {
        if (entry->selected_ != 0) {
            cursor_ = entry;
            position_ = index;
            return true;
        }
    }
    return false;
}

PictureEntry* PictureCatalogue::EntryAfterCursor(unsigned offset) const {
    PictureEntry* entry = cursor_;
    for (unsigned steps = Low8(offset); steps > 0 && entry != nullptr; --steps) {
        entry = entry->next_;
    }
    return entry;
}

std::uint32_t PictureCatalogue::IsSelectedAt(unsigned offset) const {
    const PictureEntry* entry = EntryAfterCursor(offset);
    return entry != nullptr ? entry->selected_ : 0;
}

void PictureCatalogue::ToggleSelectedAt(unsigned offset) {
    if (PictureEntry* entry = EntryAfterCursor(offset)) {
        entry->selected_ = entry->selected_ == 0 ? 1 : 0;
    }
}

void PictureCatalogue::SelectRange(unsigned first, unsigned last) {
    first = Low8(first);
    last = Low8(last);
    unsigned index = 0;
    // Indices count from 0 at the head and include last. When first is above last, nothing is
    // selected. Entries already selected stay selected.
    for (PictureEntry* entry = head_; entry != nullptr && index <= last;
         entry = entry->next_, ++index) {
        if (index >= first)
            entry->selected_ = 1;
    }
}

void PictureCatalogue::ClearSelection() {
    for (PictureEntry* entry = head_; entry != nullptr; entry = entry->next_)
        entry->selected_ = 0;
}

void PictureCatalogue::SelectAll() {
    for (PictureEntry* entry = head_; entry != nullptr; entry = entry->next_)
        entry->selected_ = 1;
}

std::int32_t PictureCatalogue::CountSelected() const {
    std::int32_t selected = 0;
    for (const PictureEntry* entry = head_; entry != nullptr; entry = entry->next_) {
        if (entry->selected_ != 0)
            ++selected;
    }
    return selected;
}

}  // namespace vx
