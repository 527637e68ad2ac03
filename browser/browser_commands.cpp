// The commands behind the buttons that work on pictures: the download from the
// camera, the save into a folder, the delete, select all and the folder load.

#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/labels.h"
#include "browser/messages.h"
#include "browser/save_target.h"

namespace vx {

void Browser::OpenUsbLink() {
    const Busy busy(*this);
    ForgetFetchedPicture();
    link_->OpenUsbLink();
}

void Browser::OpenSerialLink() {
    const Busy busy(*this);
    ForgetFetchedPicture();
    link_->OpenSerialLink();
}

void Browser::RunExitIfDue() {
    if (link_->TakeExitRequest())
        Exit();
}

void Browser::DownloadFromCamera() {
    const Busy busy(*this);
    ClearClickList();
    // The stand-alone program lists over USB only.
    if (!config_.serialTransport && link_->mode() != LinkMode::Usb)
        return;
    if (config_.waitCursor)
        view_.BeginWaitCursor();
    ForgetFetchedPicture();
    PictureList pictures;
    const std::int32_t count = link_->ListPictures(pictures);
    if (count <= 0) {
        if (config_.waitCursor)
            view_.EndWaitCursor();
        return;
    }

    std::unique_ptr<Progress> progress = view_.CreateProgress();
    progress->SetRange(1, count);
    progress->SetStep(1);
    progress->Show();
    bool corrupted = false;
    std::int32_t k = 1;
    for (const PictureNode& node : pictures) {
        if (k > count)
            break;
        progress->SetText(FormatProgress(k, count));
        if (link_->FetchThumbnail(node))
            corrupted = true;
        progress->StepIt();
        ++k;
        if (link_->TakeExitRequest()) {
            // Out of memory: nothing more can be downloaded.
            Exit();
            break;
        }
    }
    progress->Hide();
    catalogue_.ToFirst();
    if (catalogue_.count() > kGridCells)
        UpdatePageButtons();
    if (corrupted)
        view_.ShowMessage(kTextCorruptedThumbnails);
    RepaintGridArea();
    if (config_.waitCursor)
        view_.EndWaitCursor();
}

void Browser::SaveToFolder() {
    const Busy busy(*this);
    ClearClickList();
    if (catalogue_.CountSelected() == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    if (std::optional<std::string> chosen = view_.PickFolder()) {
        EnableCommandControls(false);
        // The folder load searches the current folder by appending the pattern, so it
        // keeps the separator the picker's answer lacks: a later load lists this folder.
        folder_ = TargetFolder(*chosen);
        SaveSelected(folder_);
        EnableCommandControls(true);
    }
    // Every save, a cancelled one too, ends on the first row with nothing selected.
    catalogue_.ToFirst();
    ClearClickList();
    catalogue_.ClearSelection();
    UpdatePageButtons();
    view_.InvalidateAll(true);
}

void Browser::SaveSelected(const std::string& targetFolder) {
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    std::string notSaved;
    const std::int32_t count = catalogue_.CountSelected();
    catalogue_.ToFirstSelected();
    ForgetFetchedPicture();  // downloads replace the picture buffer
    std::string refused;
    for (std::int32_t i = 0; i < count; ++i, catalogue_.ToNextSelected()) {
        const std::string name = catalogue_.GetName() != nullptr ? catalogue_.GetName() : "";
        const bool fromCamera = catalogue_.GetThumbnailSize() != 0;
        // Only a plain file directly inside the chosen folder; any other name is left
        // out, and the rest of the save goes on.
        const std::optional<std::string> target =
            SaveTarget(targetFolder, SavedFileName(name, fromCamera));
        if (!target || !platform_.files.IsFileInFolder(*target, targetFolder)) {
            refused += name + "\n";
            continue;
        }
        const std::string& path = *target;
        BrowserFiles::WriteResult written;
        if (fromCamera) {
            const std::uint32_t size = catalogue_.GetPictureSize();
            PictureBytes bytes = link_->ReadPicture(name, size, progress.get());
            if (link_->TakeExitRequest()) {
                Exit();
                return;
            }
            if (bytes.empty()) {
                notSaved += name + "\n";
                continue;
            }
            if (platform_.files.Exists(path) &&
                !view_.AskYesNo(FormatOverwriteQuestion(path), BrowserView::Icon::Question))
                continue;
            written = platform_.files.WriteWhole(
                path, bytes.first(std::min<std::size_t>(size, bytes.size())));
        } else {
            if (platform_.files.Exists(path) &&
                !view_.AskYesNo(FormatOverwriteQuestion(path), BrowserView::Icon::Question))
                continue;
            written = platform_.files.CopyWhole(name, path);
        }
        if (written == BrowserFiles::WriteResult::Failed) {
            view_.ShowMessage(FormatCannotWrite(path));
            break;
        }
    }
    if (!notSaved.empty() || !refused.empty())
        view_.ShowMessage(FormatNotSaved(notSaved, refused));
}

void Browser::DeleteSelected() {
    const Busy busy(*this);
    ClearClickList();
    const std::int32_t count = catalogue_.CountSelected();
    if (count == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    if (!view_.AskYesNo(FormatDeleteQuestion(count), BrowserView::Icon::Question))
        return;
    catalogue_.ToFirstSelected();
    // The kind is decided once, by the first selected picture.
    const bool fromCamera = catalogue_.LookupThumbnailSize(catalogue_.GetName()) != 0;
    ForgetFetchedPicture();
    std::string refused;
    for (std::int32_t i = 0; i < count; ++i, catalogue_.ToNextSelected()) {
        const char* name = catalogue_.GetName();
        if (name == nullptr)
            break;
        const bool deleted = fromCamera ? link_->DeletePicture(name) : platform_.files.Delete(name);
        // A picture the camera or the disk still holds keeps its entry (unselected).
        if (!deleted) {
            refused += std::string(name) + "\n";
            catalogue_.ToggleSelectedAt(0);
        }
    }
    if (catalogue_.RemoveSelected()) {
        catalogue_.ToFirst();
        UpdatePageButtons();
        RepaintGridArea();
    }
    if (!refused.empty())
        view_.ShowMessage(FormatNotDeleted(refused));
}

void Browser::SelectAll() {
    ClearClickList();
    const int cells = std::min<std::int32_t>(catalogue_.count(), kGridCells);
    for (int i = 0; i < cells; ++i)
        view_.Invalidate(CellRect(i), true);
    catalogue_.SelectAll();
}

void Browser::LoadFolder() {
    const Busy busy(*this);
    const std::vector<std::string> files = platform_.files.FindJpegFiles(folder_);
    if (files.empty())
        return;
    const auto total = static_cast<std::int32_t>(files.size());
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    progress->SetRange(0, total);
    progress->SetStep(1);
    progress->Show();
    ForgetFetchedPicture();
    catalogue_.RemoveAll();
    std::int32_t k = 1;
    for (const std::string& file : files) {
        // A file that does not decode is reported by the link and left out.
        link_->AddFolderPicture(folder_ + file);
        // The grid fills while the load goes on.
        if (k <= kGridCells) {
            catalogue_.ToFirst();
            view_.Invalidate(FolderFillRect(k - 1), true);
            view_.UpdateNow();
        }
        progress->SetText(FormatProgress(k, total));
        progress->StepIt();
        ++k;
    }
    progress->Hide();
    catalogue_.ToFirst();
    UpdatePageButtons();
    RepaintGridArea();
    view_.UpdateNow();
}

}  // namespace vx
