/*
 * Rebuilds a screen's page when the shared playing flag changes, and skips refreshes that leave it
 * the same.
 */
#include "features/cinema/presentation/cinema_preview_screen.h"

#include "core/state/provider_watcher.h"
#include "features/cinema/application/cinema_controller.h"

namespace zelk {

CinemaPreviewScreen::CinemaPreviewScreen(ProviderContainer& providers, QWidget* parent)
    : PreviewScreen(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {}

void CinemaPreviewScreen::start() { m_watcher->refreshNow(); }

void CinemaPreviewScreen::togglePlayback() { m_watcher->notifier(cinemaProvider)->togglePlayback(); }

void CinemaPreviewScreen::refresh() {
  const bool playing = m_watcher->watch(cinemaProvider).isPlaying;
  // An empty key equals neither true nor false, so the first refresh gets past this test and
  // builds the page.
  if (m_pageKey == playing) return;
  m_pageKey = playing;
  rebuildPage();
}

}  // namespace zelk
