#pragma once
// Picks the inspector of the current selection: none, or a selection left
// over from another project, shows the empty inspector; otherwise the
// inspector of the selection's kind for its id.
#include "core/domain/asset_type.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct SelectionModel;

class InspectorResolver final : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorResolver(ProviderContainer& providers, QWidget* parent = nullptr);

  // The inspector shown now.
  QWidget* inspector() const { return m_inspector; }

  // Each kind's inspector is the kind's own widget; the app picks it
  // (app/kinds/kind_inspectors.cpp), so the inspector names no kind.
  static QWidget* inspectorFor(ProviderContainer& providers, const std::optional<SelectionModel>& selection,
                               const std::optional<QString>& projectId);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QWidget* m_inspector = nullptr;
};

}  // namespace zelk
