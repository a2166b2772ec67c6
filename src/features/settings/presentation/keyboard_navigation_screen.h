#pragma once
// Lists the keyboard shortcuts; the bindings themselves live in the
// workspace shell.
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace zelk {

class KeyboardNavigationScreen final : public QWidget {
  Q_OBJECT

 public:
  // Key text and description, in the order shown.
  static const std::vector<std::pair<QString, QString>>& shortcuts();

  explicit KeyboardNavigationScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
