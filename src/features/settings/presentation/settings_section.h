#pragma once
// A titled group of rows that opens and closes from its header.
#include <QWidget>

class QVBoxLayout;
class QAbstractButton;

namespace zelk {

class SettingsSection final : public QWidget {
  Q_OBJECT

 public:
  SettingsSection(const QString& title, bool expanded, QWidget* parent = nullptr);

  void addRow(QWidget* row);
  // Removes and deletes every row.
  void clearRows();
  bool isExpanded() const;
  void setExpanded(bool expanded);
  QAbstractButton* header() const { return m_header; }
  QWidget* body() const { return m_body; }

 private:
  QAbstractButton* m_header;
  QWidget* m_body;
  QVBoxLayout* m_rows;
};

}  // namespace zelk
