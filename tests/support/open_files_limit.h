#pragma once
#include <sys/resource.h>

namespace zelk::testing {

// Lowers this process's limit of open files (as a desktop session sets it)
// until it goes out of scope, then puts back what was there.
class OpenFilesLimit {
 public:
  explicit OpenFilesLimit(rlim_t files) {
    ::getrlimit(RLIMIT_NOFILE, &m_before);
    struct rlimit lowered = m_before;
    lowered.rlim_cur = files < m_before.rlim_max ? files : m_before.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
  OpenFilesLimit(const OpenFilesLimit&) = delete;
  OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

 private:
  struct rlimit m_before {};
};

}  // namespace zelk::testing
