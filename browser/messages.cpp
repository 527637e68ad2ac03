/*
 * Builds the browser's user-facing sentences by joining arguments into fixed English wording; no
 * argument is checked or altered.
 */
#include "browser/messages.h"

namespace vx {

std::string FormatOverwriteQuestion(const std::string& path) {
    return "The " + path + " has already exist.\nDo you want to overwrite this file ?";
}

std::string FormatDeleteQuestion(int count) {
    return "Do you want to delete " + std::to_string(count) + " image(s)?";
}

std::string FormatProgress(int done, int total) {
    return std::to_string(done) + " of " + std::to_string(total);
}

// Each non-empty list gets its own heading, a newline separates the two sections only when both
// are present, and two empty lists give an empty string.
std::string FormatNotSaved(const std::string& notDownloaded, const std::string& refusedNames) {
    std::string text;
    if (!notDownloaded.empty())
        text += "These pictures could not be downloaded and were not saved:\n" + notDownloaded;
    if (!refusedNames.empty()) {
        if (!text.empty())
            text += "\n";
        text += "These pictures could not be saved as files in the chosen folder:\n" + refusedNames;
    }
    return text;
}

std::string FormatNotDeleted(const std::string& names) {
    return "These pictures could not be deleted and were kept:\n" + names;
}

std::string FormatCannotWrite(const std::string& path) {
    return "Cannot write the file " + path + ".\nThe save has stopped.";
}

}  // namespace vx
