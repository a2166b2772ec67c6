#pragma once
// "What it holds" of the logs set aside beside the open project's database:
// for each text of the user's a log would change, named by its place, its
// text in the log beside the text in the project now, each with "Copy
// text". Nothing is applied: the user takes what they want by hand. The
// texts are read on a worker, each log over the project file where both
// lie, nothing copied (set_aside_log_texts.h); loading, nothing changed,
// another database's log and failures are said in place.
//
// However many logs there are, it reads only a little ahead of what it
// shows: a page of logs at a time on a worker, the next once the list
// nears its end; what was read is laid out a few entries per turn of the
// event loop as the list is scrolled to them. The status line counts the
// logs read, and closing the dialog stops the read under way.
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

struct SetAsideLogTexts;

class SetAsideLogTextsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Longer texts show their start; "Copy text" still takes the whole text.
  static constexpr qsizetype kPreviewChars = 4000;

  // Logs read in one turn of the worker, at most, and for no longer than
  // about kPageMs.
  static constexpr int kPageLogs = 64;
  static constexpr int kPageMs = 100;
  // Entries read but not yet laid out past which no more is read.
  static constexpr int kReadAhead = 40;
  // Entries laid out in one turn of the event loop.
  static constexpr int kShownPerTurn = 6;

  SetAsideLogTextsDialog(const QString& databaseFile, const QStringList& logPaths, QWidget* parent = nullptr);
  ~SetAsideLogTextsDialog() override;

  // Logs read so far, and whether a read is under way.
  qsizetype logsRead() const { return m_read; }
  bool isReading() const { return m_reading; }

  void done(int result) override;
  // The size it opens at: within the window it is shown over.
  QSize sizeHint() const override { return m_fitted; }

 private:
  // A log's heading, or one change of the log before it.
  struct Entry {
    QString heading;
    std::shared_ptr<const SetAsideLogTexts> log;
    std::size_t change = 0;
  };

  static QCoro::Task<void> readPage(QPointer<SetAsideLogTextsDialog> self, QString databaseFile, QStringList logPaths,
                                    std::shared_ptr<std::atomic<bool>> stop);
  void readMore();
  void take(std::vector<SetAsideLogTexts> logs);
  void showMore();
  bool wantsMore() const;
  void sayProgress();

  QString m_databaseFile;
  QStringList m_logPaths;
  QSize m_fitted;
  std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
  qsizetype m_read = 0;
  bool m_reading = false;
  bool m_showScheduled = false;
  std::deque<Entry> m_unshown;
  QLabel* m_status;
  QScrollArea* m_scroll;
  QVBoxLayout* m_list;
  int m_shown = 0;
};

}  // namespace zelk
