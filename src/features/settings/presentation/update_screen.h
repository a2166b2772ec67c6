#pragma once
// The update notice with its fixed content; nothing is checked or
// downloaded.
#include <QWidget>

namespace zelk {

class UpdateScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
