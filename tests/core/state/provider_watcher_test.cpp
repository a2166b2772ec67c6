/*
 * Checks how a widget follows providers through a ProviderWatcher. The watcher calls the widget's
 * refresh function, and the watch() calls made in that run decide what is followed next. Changes
 * between two turns of the event loop lead to one refresh, and a provider that the last run did
 * not watch is let go.
 */
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "support/async/blocking_wait.h"

#include <QLabel>

namespace zelk {
namespace {

using testing::drainEvents;

const StateProvider<int> wordCountProvider{"wordCountProvider", [](Ref) { return 120; }};
const ProviderFamily<QString, QString> sceneTitleProvider{
    "sceneTitleProvider", [](Ref, QString sceneId) { return QStringLiteral("Scene ") + sceneId; },
    {.autoDispose = true}};

// A small screen: the word count, and the scene title while it is shown.
class WordCountLabel final : public QLabel {
 public:
  explicit WordCountLabel(ProviderContainer& providers)
      : m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
    // The first refresh has to wait for the constructor body, because refresh() uses m_watcher and
    // m_showsScene, which are set by then.
    m_watcher->refreshNow();
  }
  void setShowsScene(bool shows) {
    // A plain member, invisible to the watcher, so the refresh must be asked for by hand.
    m_showsScene = shows;
    m_watcher->refreshNow();
  }
  int refreshes = 0;

 private:
  void refresh() {
    ++refreshes;
    QString text = QString::number(m_watcher->watch(wordCountProvider));
    // Skipping this watch() call is what drops the scene title once it is hidden.
    if (m_showsScene) text += QStringLiteral(" · ") + m_watcher->watch(sceneTitleProvider("s1"));
    setText(text);
  }
  ProviderWatcher* m_watcher;
  bool m_showsScene = true;
};

TEST(ProviderWatcher, AWidgetRefreshesOnceForChangesAndStopsWatchingWhatItNoLongerShows) {
  ProviderContainer providers;
  auto label = std::make_unique<WordCountLabel>(providers);
  EXPECT_EQ(label->text(), "120 · Scene s1");

  providers.notifier(wordCountProvider)->set(121);
  providers.notifier(wordCountProvider)->set(122);
  EXPECT_EQ(label->text(), "120 · Scene s1");  // refreshed on a later turn, once
  drainEvents();
  EXPECT_EQ(label->text(), "122 · Scene s1");
  // One from the constructor and one for both changes together.
  EXPECT_EQ(label->refreshes, 2);

  label->setShowsScene(false);
  drainEvents();
  EXPECT_FALSE(providers.exists(sceneTitleProvider("s1")));
  label->setShowsScene(true);
  drainEvents();
  EXPECT_TRUE(providers.exists(sceneTitleProvider("s1")));

  // Deleting the label ends its watches, so the auto-disposed title goes too.
  label.reset();
  drainEvents();
  EXPECT_FALSE(providers.exists(sceneTitleProvider("s1")));
  providers.notifier(wordCountProvider)->set(5);  // nobody left to refresh
  drainEvents();
}

}  // namespace
}  // namespace zelk
