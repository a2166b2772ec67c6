/*
 * Lays out one path action as a heading, a field with its button, and a result line that starts
 * hidden. The card runs nothing itself: its owner connects to the button, reads the field and
 * reports back through setBusy() and setResult(). Each resize checks whether the input row still
 * has the right direction for the width.
 */
#include "features/settings/presentation/storage_action_card.h"

#include "design_system/zelk_qt_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace zelk {

StorageActionCard::StorageActionCard(const QString& title, const QString& fieldKey, const QString& buttonKey,
                                     const QString& resultKey, QWidget* parent)
    : QWidget(parent),
      m_field(new QLineEdit),
      m_button(new QPushButton(QStringLiteral("Jalankan"))),
      m_result(new QLabel),
      m_inputRow(new QBoxLayout(QBoxLayout::LeftToRight)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* heading = new QLabel(title);
  heading->setTextFormat(Qt::PlainText);
  setTextRole(heading, ZelkTextRole::titleMedium);
  layout->addWidget(heading);

  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->setSpacing(4);
  auto* fieldLabel = new QLabel(QStringLiteral("Path absolut"));
  setTextRole(fieldLabel, ZelkTextRole::labelMedium);
  fieldLabel->setBuddy(m_field);
  fieldColumn->addWidget(fieldLabel);
  m_field->setObjectName(fieldKey);
  m_field->setAccessibleName(QStringLiteral("Path absolut"));
  fieldColumn->addWidget(m_field);
  m_inputRow->setSpacing(12);
  m_inputRow->addLayout(fieldColumn, 1);
  m_button->setObjectName(buttonKey);
  setButtonVariant(m_button, QStringLiteral("filled"));
  // Bottom alignment puts the button level with the field instead of the label above it.
  m_inputRow->addWidget(m_button, 0, Qt::AlignBottom);
  layout->addLayout(m_inputRow);

  m_result->setObjectName(resultKey);
  m_result->setTextFormat(Qt::PlainText);
  m_result->setWordWrap(true);
  m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_result, ZelkTextRole::bodyMedium);
  m_result->hide();
  layout->addWidget(m_result);
}

// Locks the field along with the button, so the path stays as it was submitted while the action
// runs; the text in the field is kept.
void StorageActionCard::setBusy(bool busy) {
  m_field->setEnabled(!busy);
  m_button->setEnabled(!busy);
  m_button->setText(busy ? QStringLiteral("Memproses...") : QStringLiteral("Jalankan"));
}

void StorageActionCard::setResult(const QString& text) {
  m_result->setText(text);
  m_result->setVisible(!text.isEmpty());
}

void StorageActionCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The card's own width counts, not the window's: 420 gives a row, 419 a column.
  const bool sideBySide = event->size().width() >= kSideBySideWidth;
  const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  // Changing the direction invalidates the layout, so only crossing the threshold does any work.
  if (m_inputRow->direction() == direction) return;
  m_inputRow->setDirection(direction);
  // The alignment has to change with the direction: in a column, AlignLeft keeps the button at its
  // natural width instead of stretching it across the card.
  m_inputRow->setAlignment(m_button, sideBySide ? Qt::AlignBottom : Qt::AlignLeft);
}

}  // namespace zelk
