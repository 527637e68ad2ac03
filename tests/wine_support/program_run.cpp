/*
 * Starts a program suspended inside a fresh job object, with a merged environment block and,
 * optionally, standard output and error sent to files in a per-run temp folder. The constructor
 * fixes the deadline, sets up the job, starts the process and resumes it only after it has joined
 * the job. Finish waits on the first process, then polls the job until no process is active. If
 * the deadline passes first, it ends the whole job with kTimedOut. It then closes the handles and
 * reads back the captured files; closing the job with the kill-on-close limit ends whatever still
 * runs in it.
 */
#include "tests/wine_support/program_run.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "tests/wine_support/files.h"

namespace vx::test {
namespace {

// Opened for writing with an inheritable handle, truncating any earlier file, and shared so others
// may read it while the child writes.
HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES security{sizeof(security), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Converts byte by byte through unsigned char, since std::toupper is undefined for negative char
// values.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// This process's environment with the additions, as the block CreateProcess takes:
// NAME=VALUE strings sorted by name without case, then one more terminator.
std::string EnvironmentBlock(const Environment& additions) {
    std::map<std::string, std::string> variables;  // upper-case name -> "NAME=VALUE"
    // The block is a run of NUL-terminated strings ended by an empty one, and the loop stops at
    // that empty entry.
    char* current = GetEnvironmentStringsA();
    for (const char* entry = current; entry != nullptr && *entry != '\0';
         entry += std::char_traits<char>::length(entry) + 1) {
        const std::string text = entry;
        // Entries such as "=C:=C:\dir" start with '=': their name runs to the second one.
        const std::size_t equals = text.find('=', 1);
        // Keying by upper-case name makes a later entry replace an earlier one that differs only
        // in case, so Path and PATH leave one entry.
        variables[Upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsA(current);
    // Additions go in after this process's variables, so they win: {"vx_support_probe", "x"}
    // becomes "vx_support_probe=x" under the key VX_SUPPORT_PROBE, replacing the inherited entry.
    for (const auto& [name, value] : additions)
        variables[Upper(name)] = name + "=" + value;
    std::string block;
    // std::map iterates its upper-case keys in sorted order, which gives the case-insensitive
    // order the block needs.
    for (const auto& [name, entry] : variables)
        block.append(entry).push_back('\0');
    // Each entry already ends in its own NUL; this extra one ends the block.
    block.push_back('\0');
    return block;
}

}  // namespace

std::vector<std::string> RunResult::OutLines() const {
    return SplitLines(out);
}

RunningProgram::RunningProgram(const std::string& program, const std::string& arguments,
                               const RunOptions& options)
    : options_(options) {
    // The deadline counts from construction, so the time spent starting the process comes off the
    // limit.
    deadline_ = GetTickCount64() + options_.timeLimitMs;
    job_ = CreateJobObjectA(nullptr, nullptr);
    if (job_ == nullptr)
        return;
    // Whatever is still running when the test lets go of the job ends with it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    // INVALID_HANDLE_VALUE marks a file that was not opened, for the close calls after
    // CreateProcessA.
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE err = INVALID_HANDLE_VALUE;
    if (options_.captureOutput) {
        out = InheritableFile(outputFolder_ / "out.txt");
        err = InheritableFile(outputFolder_ / "err.txt");
        startup.dwFlags = STARTF_USESTDHANDLES;
        // With STARTF_USESTDHANDLES all three handles come from startup, so input is passed on as
        // this process's own.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
    }
    std::string environment = EnvironmentBlock(options_.environment);
    // The program path is quoted as the first word of the command line, so a path with spaces
    // stays one argument.
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so nothing it starts can escape the job.
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        options_.captureOutput, CREATE_SUSPENDED,
                                        environment.data(), nullptr, &startup, &process);
    // Once CreateProcessA has returned, the child holds its own inherited copies, so ours are
    // closed whether or not it started.
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE)
        CloseHandle(err);
    // On failure process_ stays null, so Started() is false and Finish reports kNotStarted.
    if (!started)
        return;
    // Assigning before ResumeThread means the program's first instruction already runs inside the
    // job.
    AssignProcessToJobObject(job_, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    processId_ = process.dwProcessId;
}

RunningProgram::~RunningProgram() {
    if (!finished_)
        Finish();
}

DWORD RunningProgram::RemainingMs() const {
    const ULONGLONG now = GetTickCount64();
    // Counts down to zero and stays there: a 1500 ms limit read 400 ms after construction gives
    // 1100.
    return now >= deadline_ ? 0 : static_cast<DWORD>(deadline_ - now);
}

bool RunningProgram::AllEnded() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   nullptr)) {
        // A failed query counts as all ended, which ends the polling loop in Finish.
        return true;
    }
    return info.ActiveProcesses == 0;
}

RunResult RunningProgram::Finish() {
    RunResult result;
    // The result stays kNotStarted unless a started process overwrites it below, and a second
    // Finish returns it this way with started false.
    result.exitCode = kNotStarted;
    if (finished_)
        return result;
    finished_ = true;
    if (process_ != nullptr) {
        result.started = true;
        // Waits on the first process with the time that is left; WAIT_TIMEOUT leaves ended false.
        bool ended = WaitForSingleObject(process_, RemainingMs()) == WAIT_OBJECT_0;
        // The first process may have left children in the job, so the run goes on, polling every
        // 10 ms, until the job is empty or the time is up.
        while (ended && !AllEnded()) {
            if (RemainingMs() == 0)
                ended = false;
            else
                Sleep(10);
        }
        if (!ended) {
            // Every process still in the job ends with kTimedOut as its exit code, and waiting for
            // the first one makes its exit code final before it is read.
            TerminateJobObject(job_, kTimedOut);
            WaitForSingleObject(process_, INFINITE);
            result.timedOut = true;
        }
        GetExitCodeProcess(process_, &result.exitCode);
        // A first process that ended within the limit still reports kTimedOut when something it
        // started ran over.
        if (result.timedOut)
            result.exitCode = kTimedOut;
        CloseHandle(process_);
        process_ = nullptr;
    }
    if (job_ != nullptr) {
        CloseHandle(job_);
        job_ = nullptr;
    }
    // Read only after the job has ended, when nothing is left that could still write to the files.
    if (options_.captureOutput) {
        result.out = ReadText(outputFolder_ / "out.txt");
        result.err = ReadText(outputFolder_ / "err.txt");
    }
    return result;
}

RunResult RunProgram(const std::string& program, const std::string& arguments,
                     const RunOptions& options) {
    // The temporary is destroyed after Finish has set finished_, so its destructor does not finish
    // a second time.
    return RunningProgram(program, arguments, options).Finish();
}

}  // namespace vx::test
