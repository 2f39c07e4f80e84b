// Runs a step of a test in a child process forked from the test's own, so a
// second run of the program starts from a fresh process's memory, as a
// player starting the game again would: nothing the first run left in the
// program's globals reaches it, only the files it wrote.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace childproc {

struct Result {
  bool exited = false;  // the child ended by itself (not by a signal)
  int code = -1;        // its exit code
  std::string report;   // what the step sent back (at most 64 KiB)
};

// The step returns the child's exit code; `report` goes back to the parent.
inline Result Run(const std::function<int(std::string& report)>& step) {
  Result r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    std::string report;
    const int code = step(report);
    if (report.size() > 65536) report.resize(65536);
    size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fds[1]);
    // No exit handlers: the parent's objects copied into the child are not
    // the child's to tear down.
    ::_exit(code & 0xff);
  }
  ::close(fds[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.report.append(buf, size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace childproc
