// host.cpp -- the plain system calls behind sys.h on Linux and other POSIX
// systems: files, processes and the clock (host_desktop.cpp has the rest).
#include "sys.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

int HostOpenRead(const std::string &path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int HostCreateNew(const std::string &path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int HostCreateOrTruncate(const std::string &path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool HostSync(int fd) { return fsync(fd) == 0; }

bool HostReplace(const std::string &from, const std::string &to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool HostFileIdentity(const std::string &path, std::string *id) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    *id = S_ISCHR(st.st_mode) ? "" : "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return true;
}

// Standard error is the terminal's, or where the caller sent it.
void HostShowStopLine(const std::string &) {}

long HostProcessId() { return static_cast<long>(getpid()); }

bool HostProcessRunning(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

int64_t HostNowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// One system call, no spinning; a signal that interrupts the sleep resumes it.
void HostSleepUntilNs(int64_t target) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(target / 1000000000);
    ts.tv_nsec = static_cast<long>(target % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
