/*
 * Builds a small modal-style form with a heading, one prefilled field and two buttons, and leaves
 * the outcome to QDialog's accepted and rejected signals. The opener connects to accepted and
 * reads the trimmed text while the dialog still exists.
 */
#include "features/story/presentation/story_structure_title_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

StoryStructureTitleDialog::StoryStructureTitleDialog(const QString& title, const QString& initialText, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("_StructureTitleDialog"));
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  column->addWidget(heading);
  column->addWidget(new QLabel(QStringLiteral("Title")));
  m_field = new QLineEdit(initialText);
  m_field->setObjectName(QStringLiteral("structure-title-field"));
  column->addWidget(m_field);
  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("structure-title-cancel"));
  create->setObjectName(QStringLiteral("structure-title-create"));
  // The roles given to the buttons above decide which of the two signals a press raises, so the
  // buttons need no connections of their own.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  m_field->setFocus();
}

// Blank input comes out empty, and the dialog accepts it all the same: the caller has to check. "
// Dawn " gives "Dawn".
QString StoryStructureTitleDialog::titleText() const { return m_field->text().trimmed(); }

}  // namespace zelk
