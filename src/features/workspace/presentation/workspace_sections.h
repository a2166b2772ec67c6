#pragma once
// The section strip under the workspace header: one tab per section of the
// presentation (the active one semibold and underlined in the accent) and,
// for the novel, the "Document actions" menu, whose entries are sections
// that no tab carries. Tabs wider than the pane scroll sideways, by the wheel
// or the arrows at the strip's ends; no scroll bar covers them.
#include "features/workspace/domain/workspace_presentation.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace zelk {

class WorkspaceSectionTab final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 38;
  static constexpr int kPadding = 14;
  static constexpr int kUnderline = 2;

  WorkspaceSectionTab(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
};

class WorkspaceSections final : public QWidget {
  Q_OBJECT

 public:
  static inline const QStringList kDocumentActions{QStringLiteral("Cast"), QStringLiteral("Versions"),
                                                   QStringLiteral("Export"), QStringLiteral("Lore Links")};

  explicit WorkspaceSections(std::function<void(QString)> select, QWidget* parent = nullptr);

  // Rebuilds the tabs when the presentation or the active label differ
  // from what is shown.
  void present(const WorkspacePresentation& presentation, const QString& active);

  QToolButton* documentMenu() const { return m_documentMenu; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the arrows while the tabs overflow, each enabled while there is
  // more to see on its side.
  void updateArrows();
  void scrollBy(int pixels);
  QToolButton* arrow(const QString& objectName, const QString& tooltip, int direction);

  std::function<void(QString)> m_select;
  QScrollArea* m_scroll;
  QToolButton* m_back;
  QToolButton* m_forward;
  QWidget* m_tabs;
  QHBoxLayout* m_row;
  QToolButton* m_documentMenu = nullptr;
  QStringList m_labels;
  QString m_active;
  bool m_built = false;
};

}  // namespace zelk
