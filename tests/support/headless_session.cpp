/*
 * Sets up the platform over a scripted headless display inside the test process, and separately
 * runs a test body in a forked child. A session parses its script, replaces the process-wide
 * kernel settings, then hands the display to the platform it creates; later queries go to that
 * display or to the layers' global state. An isolated run catches the child's test failures, sends
 * them through a pipe as NUL-ended fields, and raises them again in the parent together with a bad
 * exit status.
 */
#include "support/headless_session.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "kernel/kernel.h"
#include "support/program_start.h"
#include "user/user.h"

namespace win16::test {

// The script is parsed before any process-wide state changes, so a line that does not parse throws
// with the settings, clock and blit log as they were.
HeadlessSession::HeadlessSession(SessionOptions options) {
    display::Script script;
    if (std::optional<display::ScriptError> bad = display::ParseScript(options.script, options.width, options.height, script))
        throw std::invalid_argument(bad->message);

    if (options.windowsDir.empty()) {
        tempDir_ = std::make_unique<TempDir>();
        windowsDir_ = tempDir_->Path();
    } else {
        windowsDir_ = options.windowsDir;
    }
    // Starts from a copy of the current settings, so fields not assigned below keep their values.
    kernel::PlatformSettings settings = kernel::Settings();
    settings.windowsDir = windowsDir_;
    settings.systemDir = windowsDir_ + "/system";
    settings.screenWidth = options.width;
    settings.screenHeight = options.height;
    settings.screenBits = options.bits;
    settings.display = "headless";
    settings.script.clear();
    settings.bltLog.clear();
    kernel::SetSettings(settings);
    kernel::SetVirtualClock(true);

    auto display = std::make_unique<display::HeadlessDisplay>(options.width, options.height, std::move(script));
    // The plain pointer is taken before the move empties the unique_ptr; from then on the platform
    // session has the display and display_ only refers to it.
    display_ = display.get();
    gdi::EnableBltLog(true);
    gdi::ClearBltLog();

    session::ModuleImage module = ProgramModule();
    if (!options.moduleResources) module.resources = nullptr, module.size = 0;
    platform_ = std::make_unique<session::PlatformSession>(std::move(display), module);
}

HeadlessSession::~HeadlessSession() {
    // The platform goes first, while the log is still on, so records made during its teardown are
    // cleared too.
    platform_.reset();
    gdi::ClearBltLog();
    gdi::EnableBltLog(false);
}

std::string HeadlessSession::Dump() { return user::DumpWindows(); }

std::optional<int> HeadlessSession::ScriptStop() const {
    if (!display_->StopReason()) return std::nullopt;
    return display_->StopReason()->exitCode;
}

std::string HeadlessSession::ScriptStopMessage() const {
    return display_->StopReason() ? display_->StopReason()->message : std::string();
}

Accounting HeadlessSession::Counts() const {
    Accounting a;
    a.gdi = gdi::Counts();
    a.globalBlocks = kernel::GlobalBlockCounts();
    a.localBlocks = kernel::LocalBlockCounts();
    a.windows = user::WindowCounts();
    a.files = kernel::FileHandleCounts();
    a.procInstances = kernel::ProcInstanceCounts();
    a.resources = kernel::LoadedResourceCounts();
    a.globalUnlockErrors = kernel::GlobalUnlockErrors();
    a.localUnlockErrors = kernel::LocalUnlockErrors();
    a.timers = user::LiveTimers();
    a.hooks = user::LiveHooks();
    return a;
}

const std::vector<gdi::BltRecord>& HeadlessSession::BltLog() const { return gdi::BltLog(); }

namespace {

// A write may take only part of the data, so each round goes on from the bytes already accepted.
// An error ends the loop and leaves the report short.
void WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        // Zero means end of file, which comes only once every copy of the pipe's write end is
        // closed.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// One failure a record: file, line and message, each ended by a NUL.
std::string Serialize(const ::testing::TestPartResultArray& results) {
    std::string out;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        out += r.file_name() ? r.file_name() : "";
        // Added as a char: the literal "\0" would count as an empty string and append nothing.
        out += '\0';
        out += std::to_string(r.line_number());
        out += '\0';
        out += r.message();
        out += '\0';
    }
    return out;
}

}  // namespace

void RunIsolated(const std::function<void()>& body) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Output still buffered at the fork would be copied into the child and printed twice, since
    // the child flushes as well.
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        {
            ::testing::TestPartResultArray results;
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // Exceptions are caught while the reporter is in place, so they become failures in
            // `results` like the others.
            try {
                body();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "exception: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "unknown exception";
            }
            report = Serialize(results);
        }
        WriteAll(fds[1], report);
        close(fds[1]);
        std::fflush(nullptr);
        std::exit(0);  // normal exit: the leak checker still looks at the child
    }
    // Without this the parent would itself hold the write end open and ReadAll would never see the
    // end.
    close(fds[1]);
    // Read before waiting: a child whose report overfills the pipe blocks until someone reads, and
    // would never exit.
    std::string report = ReadAll(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    size_t pos = 0;
    auto field = [&]() {
        size_t end = report.find('\0', pos);
        if (end == std::string::npos) end = report.size();
        std::string f = report.substr(pos, end - pos);
        pos = end + 1;
        return f;
    };
    // For "a.cpp", "12" and "bad", each with its NUL, pos moves 0, 6, 9, 13; 13 is the report's
    // size, so the loop ends after one failure.
    while (pos < report.size()) {
        std::string file = field();
        int line = std::atoi(field().c_str());
        std::string message = field();
        ADD_FAILURE_AT(file.empty() ? "unknown" : file.c_str(), line) << message;
    }
    // The child exits with 0 even when tests failed, so the status tells of other trouble: a crash
    // before the report was written leaves only this trace.
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the isolated run was killed by signal " << WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the isolated run exited with " << WEXITSTATUS(status) << " (see its output above)";
    }
}

}  // namespace win16::test
