#pragma once
// Who the app is: name, version, build and channel, then rows for licences,
// privacy, notices and updates that do nothing yet.
#include <QWidget>

namespace zelk {

class AboutScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
