#pragma once
// The workspace of one scene: its length in beats, the entry to its
// timeline, its environment, cast and placed assets, its action beats
// (added, deleted and reordered straight in the database, not undoable)
// and its continuity. Everything shown comes from sceneWorkspaceProvider
// and sceneAssetInstancesProvider; the scene's draft row is not a beat
// here. Open Timeline makes or brings up to date the scene's timeline and
// pushes it as a page whose clip moves are undoable commands.
#include "core/state/provider_container.h"
#include "features/story/presentation/scene_beat_editor.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;

namespace zelk {

class ProviderWatcher;
class ThemedLabel;

class SceneWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  struct Navigation {
    // "Add Asset": the asset library over the scene.
    std::function<void()> openAssets;
    // A page of its own over the scene's, titled `title`.
    std::function<void(const QString& title, QWidget* page)> pushPage;
  };

  SceneWorkspaceScreen(ProviderContainer& providers, QString sceneId, QString title, Navigation navigation,
                       QWidget* parent = nullptr);

  const QString& sceneId() const { return m_sceneId; }
  // The beats listed: the scene's beat rows without its draft.
  const std::vector<SceneBeatEditorItem>& beats() const { return m_beats; }

  QCoro::Task<void> addBeat();
  QCoro::Task<void> deleteBeat(SceneBeatEditorItem item);
  QCoro::Task<void> reorderBeats(std::vector<SceneBeatEditorItem> items);
  QCoro::Task<void> openTimeline();

 private:
  void refresh();
  void invalidateScene();

  ProviderContainer& m_providers;
  QString m_sceneId;
  QString m_title;
  Navigation m_navigation;
  ProviderWatcher* m_watcher;
  std::vector<SceneBeatEditorItem> m_beats;

  ThemedLabel* m_duration;
  QVBoxLayout* m_environment;
  QVBoxLayout* m_characters;
  QVBoxLayout* m_assets;
  QVBoxLayout* m_beatList;
};

}  // namespace zelk
