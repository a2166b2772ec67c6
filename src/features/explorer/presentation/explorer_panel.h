#pragma once
// The left pane of the project workspace: the open project's assets in fixed
// groups under captions. Selecting a row selects the asset; a group's header
// focuses its workspace; the header buttons create an asset and choose the
// optional groups. While shown it keeps the selection memory on disk and
// re-selects within a focused workspace that has nothing selected.
#include "core/state/provider_container.h"
#include "features/narrative/application/explorer_narrative_filter.h"

#include <QFrame>
#include <QSet>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zelk {

class ProviderWatcher;

class ExplorerPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit ExplorerPanel(ProviderContainer& providers, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 private:
  void refresh();
  void chooseCharacterFilter();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QToolButton* m_configure;
  QToolButton* m_create;
  QScrollArea* m_scroll;
  QSet<QString> m_collapsed;
  // Lives as long as the explorer; never stored.
  NarrativeCharacterFilter m_characterFilter;
};

}  // namespace zelk
