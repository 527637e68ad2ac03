#include "tests/browser/recording_view.h"

namespace vx::test {
namespace {

// Forwards everything into the view's log, so a test sees every progress window the
// logic made, also those it has already destroyed.
class LoggedProgress final : public Progress {
  public:
    explicit LoggedProgress(ProgressLog& log) : log_(log) {
        ++log_.created;
        log_.events.push_back("create");
    }
    ~LoggedProgress() override { log_.events.push_back("destroy"); }
    void SetRange(std::int32_t low, std::int32_t high) override {
        log_.events.push_back("range " + std::to_string(low) + ".." + std::to_string(high));
    }
    void SetStep(std::int32_t step) override {
        log_.events.push_back("step " + std::to_string(step));
    }
    void StepIt() override { log_.events.push_back("stepit"); }
    void SetText(const std::string& text) override {
        log_.texts.push_back(text);
        log_.events.push_back("text " + text);
    }
    void Show() override { log_.events.push_back("show"); }
    void Hide() override { log_.events.push_back("hide"); }

  private:
    ProgressLog& log_;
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
    if (onQuestion)
        onQuestion(text);
    if (!answers.empty()) {
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (answerer)
        return answerer(text);
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
}

std::unique_ptr<Progress> RecordingView::CreateProgress() {
    return std::make_unique<LoggedProgress>(progress);
}

bool RecordingView::NotifyDataSource(std::uint16_t message, std::uint32_t data) {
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
    const std::string grid = InvalidateText(gridArea);
    int n = 0;
    for (const std::string& r : repaints)
        n += r == grid ? 1 : 0;
    return n;
}

}  // namespace vx::test
