#include "features/projects/presentation/delete_project_dialog.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

DeleteProjectDialog::DeleteProjectDialog(const ProjectModel& project, QWidget* parent)
    : QDialog(parent), m_projectName(project.name()) {
  setObjectName(QStringLiteral("delete-project-dialog"));
  setWindowTitle(QStringLiteral("Delete Project"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 22, 24, 18);
  layout->setSpacing(0);
  auto* title = new ThemedLabel(QStringLiteral("Delete Project"), 20, 600, primaryText);
  layout->addWidget(title);
  layout->addSpacing(14);

  auto* content = new QWidget;
  content->setMaximumWidth(kContentMaxWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* warning = new ThemedLabel(QStringLiteral("This removes \"%1\" from Zelk Talvenor. Local files at %2 will be "
                                                 "kept for recovery.")
                                      .arg(project.name(), project.localPath()),
                                  14, 400, secondaryText);
  warning->setObjectName(QStringLiteral("delete-project-warning"));
  warning->setWordWrap(true);
  warning->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(warning);
  column->addSpacing(16);
  auto* prompt = new ThemedLabel(QStringLiteral("Type \"%1\" to confirm.").arg(project.name()), 14, 500, primaryText);
  prompt->setWordWrap(true);
  column->addWidget(prompt);
  column->addSpacing(8);
  auto* label = new ThemedLabel(QStringLiteral("Project name"), 12, 500, secondaryText);
  column->addWidget(label);
  column->addSpacing(4);
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("delete-project-name-field"));
  m_name->setAccessibleName(QStringLiteral("Project name"));
  label->setBuddy(m_name);
  column->addWidget(m_name);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->setMaximumWidth(kContentMaxWidth);
  scroll->setMinimumWidth(std::min(kContentMaxWidth, 420));
  scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  layout->addWidget(scroll, 1);
  layout->addSpacing(20);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel-delete-project-button"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_delete = new QPushButton(QStringLiteral("Delete Project"));
  m_delete->setObjectName(QStringLiteral("confirm-delete-project-button"));
  // Enter belongs to the field: it confirms only a matching name.
  for (QPushButton* button : {cancel, m_delete}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  actions->addWidget(cancel);
  actions->addSpacing(8);
  actions->addWidget(m_delete);
  layout->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_delete, &QPushButton::clicked, this, [this] {
    if (matches()) accept();
  });
  connect(m_name, &QLineEdit::textChanged, this, [this] { m_delete->setEnabled(matches()); });
  connect(m_name, &QLineEdit::returnPressed, this, [this] {
    if (matches()) accept();
  });
  m_delete->setEnabled(false);
  m_name->setFocus();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &DeleteProjectDialog::restyle);
  restyle();
}

bool DeleteProjectDialog::matches() const { return m_name->text() == m_projectName; }

void DeleteProjectDialog::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  setStyleSheet(QStringLiteral("QDialog#delete-project-dialog { background: %1; }").arg(palette.surface.name()));
  m_delete->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 9px 18px; "
                     "font-weight: 600; }"
                     "QPushButton:hover { background: %3; }"
                     "QPushButton:disabled { background: %4; color: %5; }")
          .arg(palette.danger.name(), onAccentForeground(palette.danger).name(), palette.danger.lighter(112).name(),
               ZelkThemeContext::theme().buttons.disabledFill.name(),
               ZelkThemeContext::theme().buttons.disabledLabel.name()));
}

}  // namespace zelk
