#pragma once
// Two names swapped back and forth in one step on a thread of its own, for
// copies that must open what they listed while a folder or a file is
// exchanged with a link under them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>

namespace zelk::testing {

// Swaps the two names as fast as it can until it goes.
class NameSwapper {
 public:
  NameSwapper(const QString& a, const QString& b)
      : m_a(QFile::encodeName(a)), m_b(QFile::encodeName(b)), m_thread([this] { run(); }) {}
  ~NameSwapper() {
    m_stop = true;
    m_thread.join();
  }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;
  int swaps() const { return m_swaps; }

 private:
  void run() {
    while (!m_stop) {
      if (::renameat2(AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(), RENAME_EXCHANGE) == 0) ++m_swaps;
    }
  }
  QByteArray m_a;
  QByteArray m_b;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_swaps{0};
  std::thread m_thread;
};

}  // namespace zelk::testing
