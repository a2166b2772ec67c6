/*
 * Builds one form for two questions and turns the answers into a draft. For a comparison the name
 * field and the primary box are not created, so m_name and m_primary stay null and confirm() fills
 * in an empty name and false. confirm() stores the draft before it accepts, so a handler of the
 * dialog's finished signal can already read it.
 */
#include "features/ai/presentation/generation_promotion_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

GenerationPromotionDialog::GenerationPromotionDialog(const QString& outputId, bool forComparison, QWidget* parent)
    : QDialog(parent), m_forComparison(forComparison) {
  setObjectName(QStringLiteral("generation-promotion-dialog"));
  const QString heading = forComparison ? QStringLiteral("Compare with Primary") : QStringLiteral("Use as Reference");
  setWindowTitle(heading);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(12);
  auto* title = new QLabel(heading);
  title->setObjectName(QStringLiteral("generation-promotion-title"));
  setTextRole(title, ZelkTextRole::titleLarge);
  outer->addWidget(title);

  auto* body = new QWidget;
  body->setFixedWidth(kColumnWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  m_owner = addCaptionedField(column, QStringLiteral("Owner asset ID"), QStringLiteral("generation-promotion-owner"));
  if (!forComparison) {
    m_name = addCaptionedField(column, QStringLiteral("Reference name"), QStringLiteral("generation-promotion-name"));
    // For the output "out-7" the field starts as "Generated out-7". The user may clear it, and
    // confirm() then passes on an empty name.
    m_name->setText(QStringLiteral("Generated ") + outputId);
  }
  auto* typeCaption = new QLabel(QStringLiteral("Reference type"));
  setTextRole(typeCaption, ZelkTextRole::labelMedium);
  m_type = new QComboBox;
  m_type->setObjectName(QStringLiteral("generation-promotion-type"));
  m_type->setAccessibleName(QStringLiteral("Reference type"));
  for (ReferenceType type : kAllReferenceTypes) m_type->addItem(toText(type), static_cast<int>(type));
  // The enum value serves as a row number here, which holds as long as kAllReferenceTypes lists
  // the types in the order of their values from zero. confirm() reads the item's data, so the
  // answer itself does not depend on that order.
  m_type->setCurrentIndex(static_cast<int>(ReferenceType::face));
  typeCaption->setBuddy(m_type);
  column->addWidget(typeCaption);
  column->addWidget(m_type);
  if (!forComparison) {
    column->addSpacing(4);
    m_primary = new QCheckBox(QStringLiteral("Set as primary"));
    m_primary->setObjectName(QStringLiteral("generation-promotion-primary"));
    column->addWidget(m_primary);
  }
  outer->addWidget(body);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("generation-promotion-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_confirm = new QPushButton(forComparison ? QStringLiteral("Compare") : QStringLiteral("Promote"));
  m_confirm->setObjectName(QStringLiteral("generation-promotion-confirm"));
  setButtonVariant(m_confirm, QStringLiteral("filled"));
  // The owner field starts empty and its textChanged has not fired yet, so the first state has to
  // be set by hand.
  m_confirm->setEnabled(false);
  // Keeps Enter in a text field from pressing one of these buttons, as a dialog does with
  // auto-default ones.
  for (QPushButton* button : {cancel, m_confirm}) button->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(m_confirm);
  outer->addLayout(buttons);
  connect(m_owner, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_confirm->setEnabled(!text.trimmed().isEmpty()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_confirm, &QPushButton::clicked, this, &GenerationPromotionDialog::confirm);
  m_owner->setFocus();
}

void GenerationPromotionDialog::confirm() {
  // "  hero " is stored as "hero"; blanks alone leave the dialog open and the draft unset.
  const QString owner = m_owner->text().trimmed();
  if (owner.isEmpty()) return;
  m_draft = GenerationPromotionDraft{
      .ownerAssetId = owner,
      .referenceType = static_cast<ReferenceType>(m_type->currentData().toInt()),
      .referenceName = m_name ? m_name->text().trimmed() : QString(),
      .setPrimary = m_primary && m_primary->isChecked(),
  };
  accept();
}

}  // namespace zelk
