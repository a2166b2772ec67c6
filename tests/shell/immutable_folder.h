#pragma once
// A folder that takes no new file (nor loses one) while this lasts, as a
// folder gone read-only under a session does; `set()` is false where
// chattr +i is not available.
#include <QProcess>
#include <QString>

namespace zelk::testing {

class ImmutableFolder {
 public:
  explicit ImmutableFolder(QString folder) : m_folder(std::move(folder)) {
    m_set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_folder}) == 0;
  }
  ~ImmutableFolder() { lift(); }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool set() const { return m_set; }
  void lift() {
    if (m_set) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    m_set = false;
  }

 private:
  QString m_folder;
  bool m_set = false;
};

}  // namespace zelk::testing
