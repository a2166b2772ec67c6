#pragma once
// The newest world events, one tile each.
#include <QWidget>

namespace zelk {

class EventFeedScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit EventFeedScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
