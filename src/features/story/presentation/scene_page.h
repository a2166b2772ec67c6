#pragma once
// The "/scene" page: the app bar "SCENE" over the scene workspace, and a
// stack of its own for what the workspace opens (the timeline), each page
// under its own app bar whose back button returns to the page below. The
// scene's own back leaves the route.
#include "core/state/provider_container.h"

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace zelk {

class ScenePage final : public QWidget {
  Q_OBJECT

 public:
  struct Navigation {
    // Leaves the scene; none hides the scene's back button.
    std::function<void()> back;
    std::function<void()> openAssets;
  };

  ScenePage(ProviderContainer& providers, const QString& sceneId, const QString& title, Navigation navigation,
            QWidget* parent = nullptr);

  void pushPage(const QString& title, QWidget* body);
  // The page on top goes; the scene's own page stays.
  void popPage();
  int depth() const;
  QWidget* topPage() const;

 private:
  QWidget* framed(const QString& title, QWidget* body, std::function<void()> back);

  QStackedWidget* m_stack;
};

}  // namespace zelk
