#pragma once
// A fixed three-pane mock-up of one creature, vehicle or prop workspace:
// navigator, preview with a scale card, and inspector. It reads no project
// data and nothing on it reacts to a press. From a width of 720 the panes
// stand in one row (220, the rest, 260); narrower they scroll as one column.
#include "features/production_assets/domain/production_mockup_kind.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace zelk {

class ProductionAssetWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideWidth = 720;

  ProductionAssetWorkspaceScreen(ProductionMockupKind kind, std::optional<QString> id, QWidget* parent = nullptr);

  bool isWide() const { return m_wide; }
  ProductionMockupKind kind() const { return m_kind; }
  const QString& assetName() const { return m_name; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrange(bool wide);

  ProductionMockupKind m_kind;
  QString m_name;
  QWidget* m_navigator;
  QWidget* m_preview;
  QWidget* m_inspector;
  QWidget* m_body = nullptr;
  bool m_wide = false;
};

}  // namespace zelk
