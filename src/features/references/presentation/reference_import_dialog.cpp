#include "features/references/presentation/reference_import_dialog.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* addError(QVBoxLayout* column, const QString& key) {
  auto* error = new QLabel;
  error->setObjectName(key);
  setTextRole(error, ZelkTextRole::bodySmall);
  error->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(ZelkThemeContext::palette()).name()));
  error->hide();
  column->addWidget(error);
  return error;
}

void showError(QLabel* label, const QString& text) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
}

}  // namespace

ReferenceImportDialog::ReferenceImportDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("reference-import-dialog"));
  setWindowTitle(QStringLiteral("Import Reference"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Import Reference"));
  title->setObjectName(QStringLiteral("reference-import-title"));
  setTextRole(title, ZelkTextRole::titleLarge);
  outer->addWidget(title);

  auto* body = new QWidget;
  body->setFixedWidth(kColumnWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  m_sourcePath = addCaptionedField(column, QStringLiteral("Source file path"), QStringLiteral("reference-import-source"));
  m_sourcePathError = addError(column, QStringLiteral("reference-import-source-error"));
  m_name = addCaptionedField(column, QStringLiteral("Name"), QStringLiteral("reference-import-name"));
  m_nameError = addError(column, QStringLiteral("reference-import-name-error"));
  m_ownerAssetId =
      addCaptionedField(column, QStringLiteral("Owner asset ID (optional)"), QStringLiteral("reference-import-owner"));
  auto* typeCaption = new QLabel(QStringLiteral("Reference type"));
  setTextRole(typeCaption, ZelkTextRole::labelMedium);
  m_type = new QComboBox;
  m_type->setObjectName(QStringLiteral("reference-import-type"));
  m_type->setAccessibleName(QStringLiteral("Reference type"));
  for (ReferenceType type : kAllReferenceTypes) m_type->addItem(toText(type), static_cast<int>(type));
  m_type->setCurrentIndex(static_cast<int>(ReferenceType::face));
  typeCaption->setBuddy(m_type);
  column->addWidget(typeCaption);
  column->addWidget(m_type);
  m_priority = addCaptionedField(column, QStringLiteral("Priority"), QStringLiteral("reference-import-priority"));
  m_priority->setText(QStringLiteral("0"));
  m_priority->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  m_description = addCaptionedField(column, QStringLiteral("Description"), QStringLiteral("reference-import-description"));
  column->addSpacing(4);
  m_primary = new QCheckBox(QStringLiteral("Set as primary"));
  m_primary->setObjectName(QStringLiteral("reference-import-primary"));
  column->addWidget(m_primary);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("reference-import-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  scroll->setMinimumWidth(kColumnWidth + scroll->verticalScrollBar()->sizeHint().width());
  // The whole form with both errors where the window allows; else it scrolls.
  scroll->setMinimumHeight(std::min(body->sizeHint().height() + 2 * m_nameError->sizeHint().height() + 12, 520));
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("reference-import-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* import = new QPushButton(QStringLiteral("Import"));
  import->setObjectName(QStringLiteral("reference-import-submit"));
  setButtonVariant(import, QStringLiteral("filled"));
  for (QPushButton* button : {cancel, import}) button->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(import);
  outer->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(import, &QPushButton::clicked, this, &ReferenceImportDialog::submit);
  m_sourcePath->setFocus();
}

void ReferenceImportDialog::submit() {
  const QString sourcePath = m_sourcePath->text().trimmed();
  const QString name = m_name->text().trimmed();
  if (sourcePath.isEmpty() || name.isEmpty()) {
    showError(m_sourcePathError, sourcePath.isEmpty() ? QStringLiteral("Source file path is required.") : QString());
    showError(m_nameError, name.isEmpty() ? QStringLiteral("Name is required.") : QString());
    return;
  }
  const QString owner = m_ownerAssetId->text().trimmed();
  bool whole = false;
  const qint64 priority = m_priority->text().trimmed().toLongLong(&whole);
  m_draft = ReferenceImportDraft{
      .sourcePath = sourcePath,
      .name = name,
      .ownerAssetId = owner.isEmpty() ? std::nullopt : std::optional<QString>(owner),
      .type = static_cast<ReferenceType>(m_type->currentData().toInt()),
      .priority = whole ? priority : 0,
      .isPrimary = m_primary->isChecked(),
      .description = m_description->text().trimmed(),
  };
  accept();
}

}  // namespace zelk
