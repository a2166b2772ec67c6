#pragma once
// One pane of the workspace layout: a heading over its body. The explorer,
// centre and inspector panes share it.
#include <QFrame>

class QVBoxLayout;

namespace zelk {

class WorkspacePane : public QFrame {
  Q_OBJECT

 public:
  WorkspacePane(const QString& objectName, const QString& heading, const QString& emptyText,
                QWidget* parent = nullptr);

 protected:
  QVBoxLayout* body() const { return m_body; }

 private:
  QVBoxLayout* m_body;
};

}  // namespace zelk
