// One running menu per menu directory. The start batch holds a lock on a file there for as long
// as it runs its cycle (the menu program ends and starts again after every launch; the start
// batch is the one that lives). A second start finds the lock taken and asks its holder to bring
// the menu's window to the front: a signal (SIGUSR1) to the holder, which passes it on to the
// menu program while one runs; the menu program raises its window. The lock goes with the
// process that holds it, so a crash leaves nothing that blocks the next start.
#pragma once

#include <string>

struct MenuLock {
    int Fd = -1;
};

enum class MenuClaim {
    Claimed,  // this process holds the lock now
    Running,  // another live process holds it
    Failed,   // the lock file cannot be opened or made
};

// Takes the lock on the file (made when missing) and writes this process's number into it. On
// Running, holderPid is the number the holder wrote (0 when it cannot be read). Programs started
// later do not inherit the lock.
MenuClaim ClaimMenuLock(const std::string& path, MenuLock& lock, int& holderPid);
void ReleaseMenuLock(MenuLock& lock);

// The second start: asks the holder to raise the menu's window; false when it cannot be reached
// or is no process of this same program (the number in the file is then not trusted).
bool SendRaiseRequest(int pid);

// The start batch: from now on a raise request that reaches this process goes on to the process
// named by SetRaiseTarget (0: none, the request is dropped).
void PassOnRaiseRequests();
void SetRaiseTarget(int pid);

// The menu program: a thread of its own waits for raise requests and calls onRaise (on that
// thread) for each. Called first thing in main, before any other thread starts, so that every
// thread leaves the requests to it.
void WatchRaiseRequests(void (*onRaise)());
