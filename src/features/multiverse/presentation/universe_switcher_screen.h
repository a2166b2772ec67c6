#pragma once
// Picks the active universe through the app-bar drop-down or the list, and
// shows its details. Both set one state, so drop-down, list marks and detail
// card always agree; every visit starts at the canon.
#include "shared/widgets/preview/preview_screen.h"

namespace zelk {

class UniverseSwitcherScreen final : public PreviewScreen {
  Q_OBJECT

 public:
  explicit UniverseSwitcherScreen(QWidget* parent = nullptr);
  const QString& activeUniverse() const { return m_active; }

 protected:
  QWidget* buildPage() override;

 private:
  void activate(const QString& universe);

  QString m_active;
};

}  // namespace zelk
