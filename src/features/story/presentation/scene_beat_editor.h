#pragma once
// The beats of a scene as a list of cards that sizes itself to its content:
// the start, the content, the type and duration, and a delete button. An
// entry dragged to another place reports the whole list in its new order;
// the editor keeps no order of its own and shows what it is built with.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelk {

struct SceneBeatEditorItem {
  QString id;
  QString content;
  QString beatType;
  std::optional<double> startSecond;
  std::optional<double> durationSeconds;
  bool operator==(const SceneBeatEditorItem&) const = default;
};

class SceneBeatEditor final : public QWidget {
  Q_OBJECT

 public:
  using Reorder = std::function<void(std::vector<SceneBeatEditorItem>)>;
  using Delete = std::function<void(const SceneBeatEditorItem&)>;

  SceneBeatEditor(std::vector<SceneBeatEditorItem> items, Reorder onReorder, Delete onDelete,
                  QWidget* parent = nullptr);

  // "03.5", "00.0", "125.0"; "--" without a start.
  static QString startText(const std::optional<double>& startSecond);
  // "ACTION  ·  4.0 sec"; "—" in place of a missing duration.
  static QString subtitleText(const SceneBeatEditorItem& item);

  const std::vector<SceneBeatEditorItem>& items() const { return m_items; }
  // The entry at `oldIndex` moved so that it ends at `finalIndex`; the
  // same index reports nothing.
  void moveItem(int oldIndex, int finalIndex);
  // Where an entry dropped at `y` (editor coordinates) ends.
  int finalIndexAt(int draggedIndex, int y) const;

 private:
  friend class SceneBeatCard;
  std::vector<SceneBeatEditorItem> m_items;
  std::vector<QWidget*> m_cards;
  Reorder m_onReorder;
  Delete m_onDelete;
};

}  // namespace zelk
