#pragma once
// A group of the explorer: a single empty row when it counts nothing,
// otherwise an expansion tile (initially expanded) with its rows.
#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace zelk {

struct ExplorerGroup {
  // Names the views: "explorer-group-<key>".
  QString key;
  QString icon;
  QString title;
  QString emptyLabel;
  std::optional<int> count;
  std::vector<QWidget*> children;
  bool highlighted = false;
  std::function<void()> headerAction{};
  QWidget* trailing = nullptr;
};

class ExplorerGroupView final : public QFrame {
  Q_OBJECT

 public:
  // `onExpanded` hears every expand and collapse, so the explorer can keep
  // the state across its rebuilds.
  ExplorerGroupView(ExplorerGroup group, bool expanded, std::function<void(bool)> onExpanded,
                    QWidget* parent = nullptr);

  bool isExpanded() const { return m_expanded; }

 private:
  void setExpanded(bool expanded);

  ExplorerGroup m_group;
  QWidget* m_body = nullptr;
  QLabel* m_chevron = nullptr;
  bool m_expanded = true;
  std::function<void(bool)> m_onExpanded;
};

}  // namespace zelk
