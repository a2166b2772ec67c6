#pragma once
// One titled board of the worldbuilding workspace: its cards in a wrapping
// flow of 240-wide slots, an add card, an empty state, and manual reordering
// by drag and drop or Alt+arrow keys. The board holds no state: the caller
// builds a new one with the new list.
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelk {

// A bordered, rounded box; with a tap action it reacts to clicks, Enter and
// Space. A selected box has an accent border over a light accent fill.
class WorldBoardBox : public QWidget {
  Q_OBJECT

 public:
  explicit WorldBoardBox(std::function<void()> onTap = {}, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  bool isTappable() const { return static_cast<bool>(m_onTap); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> m_onTap;
  bool m_selected = false;
  bool m_pressed = false;
};

class WorldBoardCard final : public WorldBoardBox {
  Q_OBJECT

 public:
  static inline const QString kGlobeIcon = QStringLiteral("public");

  WorldBoardCard(QString key, QString title, QString subtitle, bool selected, std::function<void()> onTap,
                 QString icon = kGlobeIcon, QWidget* parent = nullptr);
  const QString& key() const { return m_key; }
  const QString& title() const { return m_title; }

 private:
  QString m_key;
  QString m_title;
};

struct WorldBoardOptions {
  QString title;
  QString emptyMessage;
  std::optional<QString> addLabel;
  std::function<void()> onAdd;
  // From the index a card leaves to the index it goes to.
  std::function<void(int, int)> onReorder;
};

class WorldBoard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlotWidth = 240;
  static constexpr int kSpacing = 10;
  // What a dragged card carries: the board's own tag and the card's index.
  static inline const QString kCardMimeType = QStringLiteral("application/x-zelk-world-board-card");
  static inline const QString kReorderHint = QStringLiteral("Alt+arrow keys move this card");

  // The board takes ownership of `children`.
  WorldBoard(WorldBoardOptions options, std::vector<QWidget*> children, QWidget* parent = nullptr);

  // The payload of a card drag from this board.
  QByteArray dragPayload(int index) const;
  // The index a payload carries when it comes from this board.
  std::optional<int> draggedIndex(const QByteArray& payload) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WorldBoardOptions m_options;
};

}  // namespace zelk
