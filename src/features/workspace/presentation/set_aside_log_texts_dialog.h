#pragma once
// "What it holds" of the logs set aside beside the open project's database:
// for each scene draft, poster text and note a log would change, its text
// in the log beside the text in the project now, each with "Copy text".
// Nothing is applied: the user takes what they want by hand. The texts are
// read on a worker, each log over the project file where both lie, nothing
// copied (set_aside_log_texts.h); loading, nothing changed, another
// database's log and failures are said in place.
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelk {

struct SetAsideLogTexts;

class SetAsideLogTextsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Longer texts show their start; "Copy text" still takes the whole text.
  static constexpr qsizetype kPreviewChars = 4000;

  SetAsideLogTextsDialog(const QString& databaseFile, const QStringList& logPaths, QWidget* parent = nullptr);

 private:
  static QCoro::Task<void> load(QPointer<SetAsideLogTextsDialog> self, QString databaseFile, QStringList logPaths);
  void showTexts(const std::vector<SetAsideLogTexts>& logs);

  QLabel* m_status;
  QVBoxLayout* m_list;
};

}  // namespace zelk
