#pragma once
// The data source's diagnostic call log: one line per call in either direction, written
// when the call returns, to the file named by the environment variable VX_TWAIN_LOG (no
// log when it is unset, which is how a user runs it). A line reads
//     DEPTH FROM>TO WHAT MESSAGE DATA -> RESULT
// DEPTH is 1 for a call that nothing else of the source's conversation encloses and
// grows by one for each call made while another is running. Because a line is written
// when its call ends, a nested call's line comes before its caller's line: a line of
// depth d+1 right above a line of depth d was made from inside that call.
// FROM>TO is app>ds (the manager for the application), picker>ds, ds>picker or ds>dsm.

#include <string>
#include <utility>

namespace twain {

class LoggedCall {
  public:
    LoggedCall(const char* direction, std::string what, std::string message, std::string data);
    ~LoggedCall();
    LoggedCall(const LoggedCall&) = delete;
    LoggedCall& operator=(const LoggedCall&) = delete;

    // The data field once the call has produced it (e.g. the count after an end of
    // transfer).
    void SetData(std::string data) { data_ = std::move(data); }
    void SetResult(std::string result) { result_ = std::move(result); }

  private:
    int depth_;
    const char* direction_;
    std::string what_;
    std::string message_;
    std::string data_;
    std::string result_ = "?";
};

std::string Hex(unsigned value);

}  // namespace twain
