#pragma once
// The look every engine module panel shares: a title in larger type and one
// plain line per figure, aligned to the start edge, filling a whole page.
#include <QStringList>
#include <QWidget>

namespace zelk {

class EnginePanel : public QWidget {
  Q_OBJECT

 public:
  EnginePanel(const QString& title, const QStringList& lines, QWidget* parent = nullptr);

  // The figures' lines in order, as shown.
  QStringList lines() const;

 protected:
  // Reals are shown with a fixed number of decimals ("-18.0").
  static QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }
};

}  // namespace zelk
