#pragma once
// Above the workspace's centre pane while logs of changes that were not
// written for the open project's database lie set aside beside it (found by
// an open, a backup, a move or a restore): what happened in plain words,
// the folder that keeps them, "Show folder", "What it holds" (when each
// was written, how many commits, and the texts each would change, in a
// dialog of their own) and "Dismiss", which takes them off the list and
// leaves the files. Folds to its title and buttons. Hidden while none is
// listed. The list is read on a worker, and however long it is, the notice
// names the first few logs and counts the rest, which "Show all" lists in a
// view that lays out only the lines it shows.
#include "core/async/generation_counter.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

namespace sql {
struct SetAsideLog;
}

class SetAsideLogsNotice final : public QFrame {
  Q_OBJECT

 public:
  // Logs named in the message and described in its details; the rest are
  // counted.
  static constexpr int kNamed = 5;

  explicit SetAsideLogsNotice(ProviderContainer& providers, QWidget* parent = nullptr);

  // How a folder is shown to the user; the desktop's file manager unless
  // replaced.
  void setShowFolder(std::function<void(const QString& folder)> showFolder) { m_showFolder = std::move(showFolder); }
  // Whether the list is being read.
  bool isReading() const { return m_reading; }

 private:
  static QCoro::Task<void> describe(QPointer<SetAsideLogsNotice> self, QStringList paths);
  static QCoro::Task<void> readList(QPointer<SetAsideLogsNotice> self, QString databaseFile,
                                    GenerationCounter::Generation generation);
  void refresh();
  // A list as read, with what the notice shows of it.
  struct Listed {
    QStringList paths;
    QStringList fileNames;
    QStringList named;
    QStringList whens;
    static Listed of(const std::vector<sql::SetAsideLog>& logs);
  };
  void showListed(Listed listed);
  void showAll();
  void dismiss();
  void setFolded(bool folded);
  static QCoro::Task<void> dismissListed(QPointer<SetAsideLogsNotice> self, QString databaseFile, QStringList paths);

  ProviderWatcher* m_watcher;
  QString m_databaseFile;
  QStringList m_paths;
  QStringList m_fileNames;
  QLabel* m_message = nullptr;
  QLabel* m_details = nullptr;
  QPushButton* m_fold = nullptr;
  QPushButton* m_all = nullptr;
  GenerationCounter m_reads;
  bool m_reading = false;
  bool m_folded = false;
  // What it holds was shown when the notice folded.
  bool m_detailsFolded = false;
  std::function<void(const QString& folder)> m_showFolder;
};

}  // namespace zelk
