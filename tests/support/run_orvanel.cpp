/*
 * Starts the program in a forked child, gathers its stdout and stderr through two pipes until both
 * close or the time limit passes, then reaps it and turns its wait status into a RunResult. The
 * script file, environment and argument arrays are prepared before the fork, so the child only
 * rearranges descriptors, changes directory and calls execve. A run that cannot be set up is
 * reported as a test failure and comes back with exitCode still -1.
 */
#include "support/run_orvanel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

extern char** environ;

namespace win16::test {

namespace {

std::string Describe(const RunOptions& options) {
    std::string s = "orvanel";
    for (const std::string& a : options.args) s += " '" + a + "'";
    return s;
}

// Builds NAME=value strings from the test's own environment, less its WIN16_ variables.
// options.env is applied last, so it can override even the screen and script settings made here.
std::vector<std::string> Environment(const RunOptions& options, const std::string& scriptPath) {
    std::vector<std::pair<std::string, std::string>> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || entry.rfind("WIN16_", 0) == 0) continue;
        vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    // Replaces a variable already in the list rather than adding a second one, since which
    // duplicate a program sees depends on how it searches.
    auto set = [&](const std::string& name, const std::string& value) {
        for (auto& [n, v] : vars)
            if (n == name) {
                v = value;
                return;
            }
        vars.emplace_back(name, value);
    };
    set("WIN16_DISPLAY", "headless");
    set("WIN16_SCREEN", std::to_string(options.width) + "x" + std::to_string(options.height));
    if (!options.windowsDir.empty()) set("WIN16_WINDIR", options.windowsDir);
    if (!scriptPath.empty()) set("WIN16_SCRIPT", scriptPath);
    for (const auto& [n, v] : options.env) set(n, v);
    std::vector<std::string> out;
    for (const auto& [n, v] : vars) out.push_back(n + "=" + v);
    return out;
}

// Returns the path of a new script file with one step per line, or an empty string on failure. The
// caller removes the file.
std::string WriteScript(const std::vector<std::string>& lines) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvanel-script-XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, terminated copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        ADD_FAILURE() << "cannot make a script file: " << std::strerror(errno);
        return {};
    }
    close(fd);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (!WriteWholeFile(name.data(), text)) return {};
    return name.data();
}

}  // namespace

RunResult RunOrvanel(const RunOptions& options) {
    RunResult result;
    std::string binary = options.binary.empty() ? std::string(ORVANEL_BINARY) : options.binary;
    std::string scriptPath;
    if (options.scripted) {
        scriptPath = WriteScript(options.script);
        if (scriptPath.empty()) return result;
    }
    std::vector<std::string> env = Environment(options, scriptPath);
    // envp and argv point into the strings of env and argStrings, so both vectors must be complete
    // before their pointers are taken and stay unchanged until execve.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings;
    argStrings.push_back(binary);
    for (const std::string& a : options.args) argStrings.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string cwd = options.workingDir.empty() ? options.windowsDir : options.workingDir;

    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    // Empties the stdio buffers so that the child does not inherit a copy of pending output.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return result;
    }
    // The child leaves through _exit, never return, so it cannot run on into the test program or
    // its exit handlers. A failed chdir or execve shows up as exit code 127 with a message in
    // result.err.
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        // This comes before execve, so a relative binary path is resolved from the new directory.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            const char msg[] = "cannot change to the working directory\n";
            (void)!write(2, msg, sizeof msg - 1);
            _exit(127);
        }
        execve(binary.c_str(), argv.data(), envp.data());
        const char msg[] = "cannot run the program\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    // The parent must drop its write ends, or the reads below would never see end of file and each
    // run would last until the deadline.
    close(outPipe[1]);
    close(errPipe[1]);

    // One deadline covers the whole run: the time left is worked out afresh on each pass, so
    // steady output does not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openPipes = 2;
    while (openPipes > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        int n = poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        // When poll times out it returns 0 with no revents set; this loop then skips both pipes
        // and the check above kills the child.
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // End of file or a real read error retires the pipe. poll ignores a negative
                // descriptor, so the other pipe can still be drained.
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and also supplies its own resource usage, so the peak memory is not
    // mixed with that of earlier runs.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakResidentKb = usage.ru_maxrss;
    // Just one of these applies: a child killed at the deadline keeps exitCode -1 and has signal
    // SIGKILL.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (!scriptPath.empty()) std::remove(scriptPath.c_str());
    if (result.timedOut)
        ADD_FAILURE() << Describe(options) << " did not end within " << options.timeoutSeconds
                      << " s and was killed\nstderr:\n"
                      << result.err;
    return result;
}

// Shorthand that leaves the other options at their defaults; an empty script still counts as
// scripted and yields an empty script file.
RunResult RunOrvanel(const std::vector<std::string>& args, const std::string& windowsDir,
                     const std::vector<std::string>& script,
                     const std::vector<std::pair<std::string, std::string>>& extraEnv) {
    RunOptions options;
    options.args = args;
    options.windowsDir = windowsDir;
    options.script = script;
    options.env = extraEnv;
    return RunOrvanel(options);
}

}  // namespace win16::test
