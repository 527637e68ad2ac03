/*
 * Implements the recording view's out-of-line parts. Each progress window the view creates writes
 * its events into the view's shared ProgressLog and then calls onProgress, so the log outlives the
 * windows. AskYesNo, NotifyDataSource and the control queries run their test hooks inside the call
 * and fall back to scripted values.
 */
#include "tests/browser/recording_view.h"

namespace vx::test {
namespace {

// Forwards everything into the view's log, so a test sees every progress window the
// logic made, also those it has already destroyed.
class LoggedProgress final : public Progress {
  public:
    LoggedProgress(ProgressLog& log, const std::function<void(const std::string&)>& hook)
        : log_(log), hook_(hook) {
        ++log_.created;
        Event("create");
    }
    // Destruction is logged directly rather than through Event, so onProgress never sees
    // "destroy".
    ~LoggedProgress() override { log_.events.push_back("destroy"); }
    void SetRange(std::int32_t low, std::int32_t high) override {
        Event("range " + std::to_string(low) + ".." + std::to_string(high));
    }
    void SetStep(std::int32_t step) override { Event("step " + std::to_string(step)); }
    void StepIt() override { Event("stepit"); }
    void SetText(const std::string& text) override {
        log_.texts.push_back(text);
        Event("text " + text);
    }
    void Show() override { Event("show"); }
    void Hide() override { Event("hide"); }

  private:
    void Event(const std::string& event) {
        log_.events.push_back(event);
        if (hook_)
            hook_(event);
    }

    ProgressLog& log_;
    // A reference to the view's onProgress, so each event runs the hook as it is set at that
    // moment; the view must outlive every progress window.
    const std::function<void(const std::string&)>& hook_;
};

}  // namespace

std::string Describe(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string InvalidateText(const Rect& r) {
    return "invalidate " + Describe(r) + " erase";
}

std::string ValidateText(const Rect& r) {
    return "validate " + Describe(r);
}

bool RecordingView::AskYesNo(const std::string& text, Icon icon) {
    questions.push_back({text, icon});
    // The hook runs before an answer is taken, so a question asked inside it uses up the queued
    // answers first.
    if (onQuestion)
        onQuestion(text);
    if (!answers.empty()) {
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (answerer)
        return answerer(text);
    // With no queued answer and no answerer, the test fails and the answer is No.
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
}

std::unique_ptr<Progress> RecordingView::CreateProgress() {
    return std::make_unique<LoggedProgress>(progress, onProgress);
}

bool RecordingView::NotifyDataSource(std::uint16_t message, std::uint32_t data) {
    // Logged before the reachability check, so an unreachable data source still shows the message,
    // but onNotify does not run.
    notifications.push_back({message, data});
    if (!dataSourceReachable)
        return false;
    if (onNotify)
        onNotify(message, data);
    return true;
}

std::optional<bool> RecordingView::IsEnabled(int id) const {
    const auto it = enabled.find(id);
    if (it == enabled.end())
        return std::nullopt;
    return it->second;
}

std::optional<bool> RecordingView::IsShown(int id) const {
    const auto it = shown.find(id);
    if (it == shown.end())
        return std::nullopt;
    return it->second;
}

int RecordingView::GridRepaints() const {
    // Only erasing invalidations of exactly this rectangle count; left 14, top 14, right 362,
    // bottom 413 matches "invalidate 14,14,362,413 erase".
    const std::string grid = InvalidateText(gridArea);
    int n = 0;
    for (const std::string& r : repaints)
        n += r == grid ? 1 : 0;
    return n;
}

}  // namespace vx::test
