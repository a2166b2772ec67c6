#pragma once
// What the cinema screens have in common: each builds its page afresh
// whenever the playing flag changes (the flag keys the page), while state
// kept by the screen itself survives the rebuild.
#include "shared/widgets/preview/preview_screen.h"

#include <optional>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class CinemaPreviewScreen : public PreviewScreen {
  Q_OBJECT

 public:
  explicit CinemaPreviewScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  // Builds the first page; the last step of a subclass's constructor.
  void start();
  void togglePlayback();

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  std::optional<bool> m_pageKey;
};

}  // namespace zelk
