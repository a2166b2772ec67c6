#pragma once
// The lore suggestions under the caret of the scene editor. A frameless child of the
// window, never a popup: a popup would take the focus from the editor. While
// shown it filters the application's key presses for the arrows, Enter and
// Escape; the screen keeps the menu's state and decides what they do.
#include "features/bible/domain/bible_models.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class LoreLinkMenu final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 360;
  static constexpr int kListMaxHeight = 240;
  // Between the caret's line and the menu.
  static constexpr int kCaretGap = 4;

  struct View {
    std::vector<LoreEntityRef> suggestions;
    std::optional<int> highlight;
    std::optional<LoreEntityRef> exactMatch;
    // The trimmed query when a missing entity can be created.
    std::optional<QString> createName;
  };
  enum class Key { up, down, accept, close };

  std::function<void(int index)> onPick;
  std::function<void()> onCreate;
  std::function<void(std::optional<int> index)> onHover;
  std::function<void(Key key)> onKey;

  // Placed under the caret's line of `anchor` (a plain text editor; any
  // other widget's bottom-left corner), above that line when the window
  // has no room below.
  explicit LoreLinkMenu(QWidget* anchor);
  ~LoreLinkMenu() override;

  void present(const View& view);
  void dismiss();
  bool isShown() const { return m_shown; }
  // Follows the anchor after its ancestors moved it.
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild(const View& view);

  QPointer<QWidget> m_anchor;
  std::vector<LoreEntityRef> m_suggestions;
  bool m_shown = false;
  bool m_filtering = false;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_listHost = nullptr;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listScroll = nullptr;
  QVBoxLayout* m_tail = nullptr;
};

}  // namespace zelk
