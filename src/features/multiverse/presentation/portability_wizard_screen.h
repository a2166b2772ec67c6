#pragma once
// Carries sample assets from a source universe into a target one: universes,
// a port mode and the assets are chosen, and a summary reads them back.
// "Start Port" is enabled once an asset is chosen and ports nothing; the
// choices live only in the screen.
#include "features/multiverse/presentation/port_mode.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QStringList>

namespace zelk {

class PortabilityWizardScreen final : public PreviewScreen {
  Q_OBJECT

 public:
  explicit PortabilityWizardScreen(QWidget* parent = nullptr);

  const QString& source() const { return m_source; }
  const QString& target() const { return m_target; }
  PortMode mode() const { return m_mode; }
  // Asset labels in the order they were chosen.
  const QStringList& selectedAssets() const { return m_selected; }

 protected:
  QWidget* buildPage() override;

 private:
  void toggleAsset(const QString& label);
  QWidget* selectionPanel();
  QWidget* summaryPanel() const;

  QString m_source;
  QString m_target;
  PortMode m_mode = PortMode::reference;
  QStringList m_selected;
};

}  // namespace zelk
