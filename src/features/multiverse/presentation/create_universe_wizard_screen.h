#pragma once
// Three steps towards a new universe: name, type, confirmation. "Create"
// creates nothing and stays on the last step; cancelling returns to the
// first step with the answers cleared. The answers live only in the screen.
#include "shared/widgets/preview/preview_screen.h"

namespace zelk {

class CreateUniverseWizardScreen final : public PreviewScreen {
  Q_OBJECT

 public:
  explicit CreateUniverseWizardScreen(QWidget* parent = nullptr);

  int step() const { return m_step; }
  const QString& universeName() const { return m_name; }
  const QString& universeType() const { return m_type; }

 protected:
  QWidget* buildPage() override;

 private:
  void next();
  void cancel();
  QWidget* buildForm();

  int m_step = 0;
  QString m_name;
  QString m_type;
};

}  // namespace zelk
