#pragma once
#include <QWidget>

namespace zelk {

// The personal AI studio: control levels, context layers, action modes and the cost guard, shown, not chosen.
class AiStudioScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  explicit AiStudioScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
