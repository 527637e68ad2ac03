// The commands behind the buttons that work on pictures: the download from the
// camera, the save into a folder, the delete, select all and the folder load.

#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/labels.h"
#include "browser/messages.h"
#include "camera/constants.h"
#include "browser/save_target.h"

namespace vx {

void Browser::OpenUsbLink() {
    if (const std::optional<RunningCommand> command = Begin(Caller::Window))
        command->link().OpenUsbLink();
}

void Browser::OpenSerialLink() {
    if (const std::optional<RunningCommand> command = Begin(Caller::Window))
        command->link().OpenSerialLink();
}

void Browser::DownloadFromCamera() {
    if (const std::optional<RunningCommand> command = Begin(Caller::Window))
        DownloadFromCamera(*command);
}

void Browser::DownloadFromCamera(const RunningCommand& command) {
    ClearClickList();
    CameraLink& link = command.link();
    // The stand-alone program lists over USB only.
    if (!config_.serialTransport && link.mode() != LinkMode::Usb)
        return;
    const WaitCursor waitCursor(view_, config_.waitCursor);

    PictureList pictures;
    const std::int32_t count = link.ListPictures(pictures);
    if (count <= 0 || !command.windowStands())
        return;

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
        // Fetched, then decoded into the catalogue only while the window still stands.
        const Download thumbnail =
            link.ReadPicture(std::string_view(node.thumbnailName.data(), node.thumbnailName.size()),
                             THUMBNAIL_READ_SIZE, nullptr);
        if (!command.windowStands())
            return;
        if (!thumbnail.empty() && !link.AddThumbnail(thumbnail.bytes(), node))
            corrupted = true;
        progress->StepIt();
        ++k;
        if (link.TakeExitRequest()) {
            // Out of memory: nothing more can be downloaded.
            RequestClose();
            if (!command.windowStands())
                return;
            break;
        }
    }
    progress->Hide();
    catalogue_.ToFirst();
    if (catalogue_.count() > kGridCells)
        UpdatePageButtons();
    if (corrupted) {
        view_.ShowMessage(kTextCorruptedThumbnails);
        if (!command.windowStands())
            return;
    }
    RepaintGridArea();
}

void Browser::SaveToFolder() {
    const std::optional<RunningCommand> command = Begin(Caller::Window);
    if (!command)
        return;
    ClearClickList();
    if (catalogue_.CountSelected() == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    // The folder browser has no owner, so the window stays usable while it is open: its
    // buttons and the grid go off first.
    EnableCommandControls(false);
    const std::optional<std::string> chosen = view_.PickFolder();
    if (!command->windowStands())
        return;
    if (chosen) {
        // The folder load searches the current folder by appending the pattern, so it
        // keeps the separator the picker's answer lacks: a later load lists this folder.
        folder_ = TargetFolder(*chosen);
        const std::string target = folder_;  // the save's own, whatever changes meanwhile
        SaveSelected(*command, target);
        if (!command->windowStands())
            return;
    }
    EnableCommandControls(true);
    // Every save, a cancelled one too, ends on the first row with nothing selected.
    catalogue_.ToFirst();
    ClearClickList();
    catalogue_.ClearSelection();
    UpdatePageButtons();
    view_.InvalidateAll(true);
}

void Browser::SaveSelected(const RunningCommand& command, const std::string& targetFolder) {
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    std::string notSaved;
    const std::int32_t count = catalogue_.CountSelected();
    catalogue_.ToFirstSelected();
    std::string refused;
    for (std::int32_t i = 0; i < count; ++i, catalogue_.ToNextSelected()) {
        const std::string name = catalogue_.GetName() != nullptr ? catalogue_.GetName() : "";
        const bool fromCamera = IsCameraPicture(catalogue_.GetThumbnailSize());
        // Only a plain file directly inside the chosen folder; any other name is left
        // out, and the rest of the save goes on.
        const std::optional<std::string> target =
            SaveTarget(targetFolder, SavedFileName(name, fromCamera));
        if (!target || !platform_.files.IsFileInFolder(*target, targetFolder)) {
            refused += name + "\n";
            continue;
        }
        const std::string& path = *target;
        // A camera picture is downloaded first: the save's own bytes, which nothing that
        // runs inside the overwrite question can replace or free.
        Download bytes;
        if (fromCamera) {
            bytes = command.link().ReadPicture(name, catalogue_.GetPictureSize(), progress.get());
            if (!command.windowStands())
                return;
            if (command.link().TakeExitRequest()) {
                // Out of memory: the save ends here and the picker is to close. The list
                // still names every picture not saved: this one and those not reached.
                notSaved += name + "\n";
                for (std::int32_t rest = i + 1; rest < count && catalogue_.ToNextSelected(); ++rest)
                    notSaved += std::string(catalogue_.GetName()) + "\n";
                view_.ShowMessage(FormatNotSaved(notSaved, refused));
                if (command.windowStands())
                    RequestClose();
                return;
            }
            if (bytes.empty()) {
                notSaved += name + "\n";
                continue;
            }
        }
        const std::optional<bool> mayWrite = MayWrite(command, path);
        if (!mayWrite)
            return;
        if (!*mayWrite)
            continue;
        const BrowserFiles::WriteResult written =
            fromCamera ? platform_.files.WriteWhole(path, bytes.bytes())
                       : platform_.files.CopyWhole(name, path);
        if (written == BrowserFiles::WriteResult::Failed) {
            view_.ShowMessage(FormatCannotWrite(path));
            break;
        }
    }
    if ((!notSaved.empty() || !refused.empty()) && command.windowStands())
        view_.ShowMessage(FormatNotSaved(notSaved, refused));
}

std::optional<bool> Browser::MayWrite(const RunningCommand& command, const std::string& path) {
    if (!platform_.files.Exists(path))
        return true;
    const bool overwrite =
        view_.AskYesNo(FormatOverwriteQuestion(path), BrowserView::Icon::Question);
    if (!command.windowStands())
        return std::nullopt;
    return overwrite;
}

void Browser::DeleteSelected() {
    const std::optional<RunningCommand> command = Begin(Caller::Window);
    if (!command)
        return;
    ClearClickList();
    const std::int32_t count = catalogue_.CountSelected();
    if (count == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    const bool confirmed = view_.AskYesNo(FormatDeleteQuestion(count), BrowserView::Icon::Question);
    if (!confirmed || !command->windowStands())
        return;
    // Only what is selected goes: a walk that finds no selected picture where one
    // should be ends the deletions.
    if (!catalogue_.ToFirstSelected())
        return;
    // The kind is decided once, by the first selected picture.
    const bool fromCamera = IsCameraPicture(catalogue_.LookupThumbnailSize(catalogue_.GetName()));
    std::string refused;
    for (std::int32_t i = 0; i < count; ++i) {
        if (catalogue_.GetName() == nullptr)
            break;
        // A copy: the messages a delete may show let anything run, a new catalogue too.
        const std::string name = catalogue_.GetName();
        // A card error shows its message.
        const bool deleted =
            fromCamera ? command->link().DeletePicture(name) : platform_.files.Delete(name);
        if (!command->windowStands())
            return;
        // A picture the camera or the disk still holds keeps its entry (unselected).
        if (!deleted) {
            refused += name + "\n";
            catalogue_.ToggleSelectedAt(0);
        }
        if (i + 1 < count && !catalogue_.ToNextSelected())
            break;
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
    if (!idle())
        return;
    ClearClickList();
    const int cells = std::min<std::int32_t>(catalogue_.count(), kGridCells);
    for (int i = 0; i < cells; ++i)
        view_.Invalidate(CellRect(i), true);
    catalogue_.SelectAll();
}

void Browser::LoadFolder() {
    const std::optional<RunningCommand> command = Begin(Caller::Window);
    if (!command)
        return;
    const std::vector<std::string> files = platform_.files.FindJpegFiles(folder_);
    if (files.empty())
        return;
    const auto total = static_cast<std::int32_t>(files.size());
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    progress->SetRange(0, total);
    progress->SetStep(1);
    progress->Show();
    catalogue_.RemoveAll();
    std::int32_t k = 1;
    for (const std::string& file : files) {
        // A file that does not decode is reported by the link and left out.
        command->link().AddFolderPicture(folder_ + file);
        if (!command->windowStands())
            return;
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
