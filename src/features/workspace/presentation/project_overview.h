#pragma once
// The centre pane with nothing selected: the project's poster under a row
// with the hint and the actions to search the project and create a novel,
// or the short novel form (title, hint, the story-structure box while the
// planning section is active, and the actions it was given).
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

class ProjectOverview final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    // Creates a novel with the given (trimmed, not empty) title.
    std::function<QCoro::Task<void>(QString)> createNovel;
    // Opens the project search over the view.
    std::function<void(QWidget*)> search;
  };

  ProjectOverview(ProviderContainer& providers, std::optional<QString> section, bool projectOpen, Actions actions,
                  QWidget* parent = nullptr);

  bool showsPoster() const { return m_showsPoster; }

 private:
  void buildFull(ProviderContainer& providers);
  void buildShort(bool planning);
  QCoro::Task<void> createNovel();

  Actions m_actions;
  bool m_showsPoster = false;
  bool m_creating = false;
};

}  // namespace zelk
