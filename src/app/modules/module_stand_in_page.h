#pragma once
#include <QWidget>

class QLabel;

namespace zelk {

// What a module opens until its own screen lands: its icon and title and a
// line saying it is not built yet.
class ModuleStandInPage final : public QWidget {
  Q_OBJECT

 public:
  ModuleStandInPage(const QString& id, const QString& title, const QString& icon, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void themeChanged();

  QString m_icon;
  QLabel* m_iconLabel;
};

}  // namespace zelk
