#include "platform/common/host_process.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// In the child: the working directory and input as asked, then the program. Never returns.
[[noreturn]] void ExecChild(const HostRun& run, std::vector<char*>& argv) {
    // No signal blocked, and the menu's raise request as asked: whatever the caller set up for
    // itself (the menu program blocks it for its watching thread) is not the child's.
    signal(SIGUSR1, run.RaiseRequestsIgnored ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (run.StdinFromNull) {
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            close(null);
        }
    }
    if (!run.OutputTo.empty()) {
        int out = open(run.OutputTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            close(out);
        }
    }
    if (!run.Directory.empty() && chdir(run.Directory.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

int RunHostProcess(const HostRun& run) {
    if (run.Argv.empty()) return 127;
    // Built before the fork: the child only calls what is safe there.
    std::vector<char*> argv;
    for (const std::string& a : run.Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);

    if (run.Detached) {
        pid_t child = fork();
        if (child == 0) {
            setsid();
            if (fork() == 0) ExecChild(run, argv);
            _exit(0);
        }
        if (child < 0) return 127;
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        return 0;
    }

    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    if (run.IgnoreInterrupts) {
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &oldInt);
        sigaction(SIGQUIT, &ignore, &oldQuit);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (run.IgnoreInterrupts) {
            sigaction(SIGINT, &oldInt, nullptr);
            sigaction(SIGQUIT, &oldQuit, nullptr);
        }
        ExecChild(run, argv);
    }
    int status = 0;
    bool waited = false;
    if (pid > 0) {
        pid_t got;
        while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
        waited = got == pid;
    }
    if (run.IgnoreInterrupts) {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
    }
    if (!waited) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int StartHostProcess(const HostRun& run) {
    if (run.Argv.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : run.Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) ExecChild(run, argv);
    return pid > 0 ? static_cast<int>(pid) : -1;
}

bool HostProcessEnded(int& pid, int& result) {
    // No child to ask about: result keeps its old value.
    if (pid <= 0) return true;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (got == 0) return false;
    result = got == pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : 127;
    pid = -1;
    return true;
}

int WaitHostProcess(int& pid) {
    if (pid <= 0) return 127;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    const int result = got == pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : 127;
    pid = -1;
    return result;
}

void StopHostProcess(int& pid) {
    if (pid <= 0) return;
    // Asked to end first; one that ignores the request is ended for good after a grace period,
    // so that stopping a program never waits for as long as it chooses to run.
    constexpr int GraceSteps = 100;  // 2 seconds in steps of 20 ms
    kill(pid, SIGTERM);
    for (int step = 0; step < GraceSteps; ++step) {
        pid_t got;
        while ((got = waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {}
        if (got != 0) {  // ended and reaped, or not ours to wait for
            pid = -1;
            return;
        }
        struct timespec pause {
            0, 20 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    pid = -1;
}

HostRun HostShellRun(const std::string& command, const std::string& directory) {
    HostRun run;
    run.Argv = {"/bin/sh", "-c", command};
    run.Directory = directory;
    return run;
}

int HostUsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::string HostProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no closing NUL, so the length comes from n.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

int HostProcessId() { return static_cast<int>(getpid()); }

bool HostProcessExists(int pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

void HoldHostTermination(bool hold) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, sig);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
