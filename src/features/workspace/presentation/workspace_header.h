#pragma once
// The top of the centre pane: the presentation's icon and title and the
// project's name; for a character "Character › <name>" once the name has
// loaded, the favourite star and Delete (enabled once the character has
// loaded in an open project).
#include "features/workspace_contract/domain/workspace_section_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace zelk {

class ZelkIconView;

class WorkspaceHeader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 48;

  struct Content {
    WorkspaceKind kind = WorkspaceKind::novel;
    QString icon;
    QString title;
    std::optional<QString> projectName;
    std::optional<QString> characterId;
    // Once the character has loaded.
    std::optional<QString> characterName;
    bool projectOpen = false;

    bool operator==(const Content&) const = default;
  };

  // `favorite` makes the star of a character (none shows no star);
  // `remove` runs the character's deletion.
  WorkspaceHeader(std::function<QWidget*(const QString&)> favorite, std::function<void(const QString&)> remove,
                  QWidget* parent = nullptr);

  void present(const Content& content);
  const Content& content() const { return m_content; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QWidget*(const QString&)> m_favorite;
  std::function<void(const QString&)> m_remove;
  Content m_content;
  bool m_presented = false;
  ZelkIconView* m_icon;
  QLabel* m_title;
  ZelkIconView* m_chevron;
  QLabel* m_characterName;
  QLabel* m_projectName;
  QHBoxLayout* m_row;
  QWidget* m_star = nullptr;
  QToolButton* m_delete;
};

// The icon of the app's set that draws a presentation's Material icon.
QString workspaceHeaderIcon(const QString& materialName);

}  // namespace zelk
