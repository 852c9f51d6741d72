#include "platform/common/host_instance.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int RaiseSignal = SIGUSR1;

volatile std::sig_atomic_t RaiseTarget = 0;

void PassOn(int) {
    const int saved = errno;
    const pid_t target = static_cast<pid_t>(RaiseTarget);
    if (target > 0) kill(target, RaiseSignal);
    errno = saved;
}

}  // namespace

MenuClaim ClaimMenuLock(const std::string& path, MenuLock& lock, int& holderPid) {
    holderPid = 0;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return MenuClaim::Failed;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            close(fd);
            return MenuClaim::Failed;
        }
        char text[32] = {};
        const ssize_t n = pread(fd, text, sizeof text - 1, 0);
        if (n > 0) holderPid = static_cast<int>(std::strtol(text, nullptr, 10));
        if (holderPid < 0) holderPid = 0;
        close(fd);
        return MenuClaim::Running;
    }
    char text[32];
    const int len = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<std::size_t>(len), 0) != len) {
        // The lock holds all the same; only the raise request cannot find this process.
    }
    lock.Fd = fd;
    return MenuClaim::Claimed;
}

void ReleaseMenuLock(MenuLock& lock) {
    if (lock.Fd < 0) return;
    close(lock.Fd);  // the lock goes with the last descriptor; the file stays for the next start
    lock.Fd = -1;
}

namespace {

std::string ExecutableOf(const std::string& proc) {
    char buf[4096];
    const ssize_t n = readlink((proc + "/exe").c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool SendRaiseRequest(int pid) {
    if (pid <= 0 || pid == static_cast<int>(getpid())) return false;
    // The number comes from a file that others may be able to write (a shared menu directory):
    // only a process running this very program is sent the request, never another one.
    const std::string own = ExecutableOf("/proc/self");
    if (own.empty() || ExecutableOf("/proc/" + std::to_string(pid)) != own) return false;
    return kill(static_cast<pid_t>(pid), RaiseSignal) == 0;
}

void PassOnRaiseRequests() {
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(RaiseSignal, &action, nullptr);
}

void SetRaiseTarget(int pid) { RaiseTarget = pid; }

void WatchRaiseRequests(void (*onRaise)()) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, RaiseSignal);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread([set, onRaise] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0 && sig == RaiseSignal) onRaise();
        }
    }).detach();
}
