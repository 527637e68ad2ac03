#pragma once
// Runs a program the way a user or another program would start it, inside a job
// object: the run is over when the program and everything it started have ended, and
// a run over its time limit is ended as a whole.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/wine_support/temp_folder.h"

namespace vx::test {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct RunOptions {
    // Added to (or replacing, names compared without case) this process's environment
    // for the program; an empty value sets the variable empty.
    Environment environment;
    // From the start to the end of the last process in the job.
    DWORD timeLimitMs = 60000;
    // Standard output and error into RunResult::out and ::err; otherwise the program
    // gets no standard handles of ours.
    bool captureOutput = false;
};

struct RunResult {
    // The first program's exit code; kNotStarted or kTimedOut when it has none.
    DWORD exitCode = 0;
    bool started = false;
    bool timedOut = false;
    std::string out;  // carriage returns removed
    std::string err;
    std::vector<std::string> OutLines() const;
};

constexpr DWORD kNotStarted = 998;
constexpr DWORD kTimedOut = 999;

// A program started in its own job; meanwhile the test may drive it (answer its
// boxes, look at its windows). Finish() is the end of the run; the destructor ends a
// run never finished.
class RunningProgram {
  public:
    // `program` is a full path (see BinPath); `arguments` follow it on the command line.
    RunningProgram(const std::string& program, const std::string& arguments,
                   const RunOptions& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD ProcessId() const { return processId_; }
    // Milliseconds left of the time limit.
    DWORD RemainingMs() const;
    // Waits until every process of the job has ended or the time limit is reached (then
    // ends them all) and collects the result. Once only.
    RunResult Finish();

  private:
    bool AllEnded() const;

    RunOptions options_;
    TempFolder outputFolder_{"run"};
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    ULONGLONG deadline_ = 0;
    bool finished_ = false;
};

// Start, wait, collect: a RunningProgram nobody drives.
RunResult RunProgram(const std::string& program, const std::string& arguments,
                     const RunOptions& options = {});

}  // namespace vx::test
