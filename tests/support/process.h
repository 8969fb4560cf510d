#pragma once
// Running other programs from tests: the end-to-end tests start the real game
// binary (and helpers such as a virtual X server) with their own arguments,
// working directory and environment, capture what they print, and never hang:
// a program that outlives its timeout is killed, with its whole process group,
// and the result says so. POSIX only; header-only so every test program can use
// it without a library of its own.
//
// Two ways in:
// - RunProcess: start, wait for the end (or the timeout), return status and output.
// - BackgroundProcess: start and keep running beside the test (a display server,
//   the game in a window); Stop() or the destructor ends it and collects its output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

struct ProcessOptions {
    std::string program;            // a path; not searched for in PATH unless it has no '/'
    std::vector<std::string> args;  // not including the program itself
    std::string workingDir;         // empty: the test's own working directory
    // Set (or replace) these variables in the child's environment.
    std::vector<std::pair<std::string, std::string>> env;
    // Remove these variables from the child's environment.
    std::vector<std::string> unsetEnv;
    int timeoutMs = 30000;
};

struct ProcessResult {
    bool started = false;   // false: the program could not be started at all
    bool timedOut = false;  // the timeout passed and the program was killed
    int exitStatus = -1;    // the exit status, or -1 when it ended by a signal
    int signal = 0;         // the signal that ended it, 0 when it exited
    std::string out;        // everything written to standard output
    std::string err;        // everything written to standard error

    // A line for failure messages: how the program ended and what it said.
    std::string Describe() const {
        std::string text;
        if (!started) {
            text = "not started";
        } else if (timedOut) {
            text = "timed out (killed)";
        } else if (signal != 0) {
            text = "killed by signal " + std::to_string(signal);
        } else {
            text = "exit status " + std::to_string(exitStatus);
        }
        return text + "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
    }
};

namespace processdetail {

inline std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const auto& unset : options.unsetEnv) dropped = dropped || unset == name;
        for (const auto& [setName, value] : options.env) dropped = dropped || setName == name;
        if (!dropped) entries.push_back(entry);
    }
    for (const auto& [name, value] : options.env) entries.push_back(name + "=" + value);
    return entries;
}

inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads what is there without blocking; false once the pipe is closed.
inline bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace processdetail

class BackgroundProcess {
public:
    BackgroundProcess() = default;
    explicit BackgroundProcess(const ProcessOptions& options) { Start(options); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    ~BackgroundProcess() { Stop(); }

    // Starts the program; false when it could not be started.
    bool Start(const ProcessOptions& options) {
        Stop();
        result_ = ProcessResult{};
        int outPipe[2] = {-1, -1};
        int errPipe[2] = {-1, -1};
        int execPipe[2] = {-1, -1};  // closed by exec; carries errno when exec fails
        if (::pipe2(outPipe, O_CLOEXEC) != 0) return false;
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            CloseAll({outPipe[0], outPipe[1]});
            return false;
        }
        if (::pipe2(execPipe, O_CLOEXEC) != 0) {
            CloseAll({outPipe[0], outPipe[1], errPipe[0], errPipe[1]});
            return false;
        }
        // Everything the child needs is prepared before fork: after it, in a
        // threaded test program, only async-signal-safe calls are allowed.
        std::vector<std::string> argv{options.program};
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        std::vector<std::string> envp = processdetail::ChildEnvironment(options);
        std::vector<char*> argvPointers = processdetail::Pointers(argv);
        std::vector<char*> envpPointers = processdetail::Pointers(envp);
        const bool searchPath = options.program.find('/') == std::string::npos;
        const char* dir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

        const pid_t pid = ::fork();
        if (pid < 0) {
            CloseAll({outPipe[0], outPipe[1], errPipe[0], errPipe[1], execPipe[0], execPipe[1]});
            return false;
        }
        if (pid == 0) {
            ::setpgid(0, 0);
            const int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(errPipe[1], STDERR_FILENO);
            int failure = 0;
            if (dir != nullptr && ::chdir(dir) != 0) {
                failure = errno;
            } else {
                if (searchPath) {
                    ::execvpe(argvPointers[0], argvPointers.data(), envpPointers.data());
                } else {
                    ::execve(argvPointers[0], argvPointers.data(), envpPointers.data());
                }
                failure = errno;
            }
            [[maybe_unused]] const ssize_t ignored = ::write(execPipe[1], &failure, sizeof failure);
            ::_exit(127);
        }
        ::setpgid(pid, pid);  // also from here, so a kill right after start reaches the group
        CloseAll({outPipe[1], errPipe[1], execPipe[1]});
        int failure = 0;
        ssize_t n = 0;
        do {
            n = ::read(execPipe[0], &failure, sizeof failure);
        } while (n < 0 && errno == EINTR);
        ::close(execPipe[0]);
        pid_ = pid;
        outFd_ = outPipe[0];
        errFd_ = errPipe[0];
        ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
        ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
        if (n > 0) {
            Wait(5000);
            result_.started = false;
            result_.err += std::string("cannot start ") + options.program + ": " + std::strerror(failure);
            return false;
        }
        result_.started = true;
        return true;
    }

    pid_t Pid() const { return pid_; }
    bool Running() {
        if (pid_ <= 0) return false;
        Collect(0);
        return pid_ > 0;
    }

    // Waits up to `timeoutMs` for the program to end by itself, reading its
    // output meanwhile. True when it ended.
    bool Wait(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            Collect(static_cast<int>(std::min<long long>(left.count(), 20)));
        }
        if (pid_ <= 0) {
            ReadRest();
            return true;
        }
        return false;
    }

    // Ends the program: `signal` first, then SIGKILL to its process group once
    // `graceMs` have passed. Returns its result.
    const ProcessResult& Stop(int signal = SIGTERM, int graceMs = 2000) {
        if (pid_ > 0) {
            ::kill(-pid_, signal);
            if (!Wait(graceMs)) {
                ::kill(-pid_, SIGKILL);
                Wait(10000);
            }
        }
        ReadRest();
        return result_;
    }

    // Kills the program because it took too long; the result says timedOut.
    const ProcessResult& Kill() {
        if (pid_ > 0) {
            result_.timedOut = true;
            ::kill(-pid_, SIGKILL);
            Wait(10000);
        }
        ReadRest();
        return result_;
    }

    const ProcessResult& Result() const { return result_; }
    // Output so far (also while the program runs).
    const std::string& Out() {
        Collect(0);
        return result_.out;
    }
    const std::string& Err() {
        Collect(0);
        return result_.err;
    }

private:
    static void CloseAll(std::initializer_list<int> fds) {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }

    // Reads output for up to `waitMs` and notes the end of the program.
    void Collect(int waitMs) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (outFd_ >= 0 || errFd_ >= 0) {
            ::poll(fds, 2, waitMs);
        } else if (waitMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        }
        DrainOpen();
        if (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                if (WIFEXITED(status)) {
                    result_.exitStatus = WEXITSTATUS(status);
                } else if (WIFSIGNALED(status)) {
                    result_.signal = WTERMSIG(status);
                }
                pid_ = -1;
            } else if (done < 0 && errno != EINTR) {
                pid_ = -1;
            }
        }
    }

    void DrainOpen() {
        if (outFd_ >= 0 && !processdetail::Drain(outFd_, result_.out)) {
            ::close(outFd_);
            outFd_ = -1;
        }
        if (errFd_ >= 0 && !processdetail::Drain(errFd_, result_.err)) {
            ::close(errFd_);
            errFd_ = -1;
        }
    }

    // After the end: what is left in the pipes (a grandchild holding them open
    // must not keep the test waiting, so this reads only briefly).
    void ReadRest() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while ((outFd_ >= 0 || errFd_ >= 0) && std::chrono::steady_clock::now() < deadline) {
            pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
            ::poll(fds, 2, 20);
            DrainOpen();
        }
        CloseAll({outFd_, errFd_});
        outFd_ = -1;
        errFd_ = -1;
    }

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    ProcessResult result_;
};

// Runs a program to its end, or kills it when it takes longer than its timeout.
inline ProcessResult RunProcess(const ProcessOptions& options) {
    BackgroundProcess process;
    if (!process.Start(options)) return process.Result();
    if (!process.Wait(options.timeoutMs)) process.Kill();
    return process.Result();
}

}  // namespace testsupport
