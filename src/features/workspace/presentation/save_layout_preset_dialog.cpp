#include "features/workspace/presentation/save_layout_preset_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

SaveLayoutPresetDialog::SaveLayoutPresetDialog(QWidget* parent) : QDialog(parent), m_field(new QLineEdit(this)) {
  setObjectName(QStringLiteral("save-layout-dialog"));
  setWindowTitle(QStringLiteral("Save layout"));
  setMinimumWidth(320);
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("surface"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Save layout"), this);
  setTextRole(title, ZelkTextRole::titleMedium);
  column->addWidget(title);
  auto* label = new QLabel(QStringLiteral("Layout name"), this);
  setTextRole(label, ZelkTextRole::labelMedium);
  label->setBuddy(m_field);
  column->addWidget(label);
  m_field->setObjectName(QStringLiteral("save-layout-name"));
  m_field->setAccessibleName(QStringLiteral("Layout name"));
  column->addWidget(m_field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("save-layout-cancel"));
  cancel->setAutoDefault(false);
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("save-layout-save"));
  save->setDefault(true);
  setButtonVariant(save, QStringLiteral("text"));
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  m_field->setFocus();
}

QString SaveLayoutPresetDialog::name() const { return m_field->text().trimmed(); }

}  // namespace zelk
