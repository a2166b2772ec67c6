#include "design_system/zelk_load_failure.h"

#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ZelkLoadFailure::ZelkLoadFailure(const QString& key, const QString& retryLabel, std::function<void()> retry,
                                 QWidget* parent)
    : QWidget(parent), m_message(new QLabel(this)), m_retry(new QPushButton(retryLabel, this)) {
  setObjectName(key);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  m_message->setObjectName(key + QStringLiteral("-message"));
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_message, ZelkTextRole::bodyMedium);
  column->addWidget(m_message);
  m_retry->setObjectName(key + QStringLiteral("-retry"));
  setButtonVariant(m_retry, QStringLiteral("text"));
  connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
    if (retry) retry();
  });
  column->addWidget(m_retry, 0, Qt::AlignLeft);
  column->addStretch(1);
}

void ZelkLoadFailure::setMessage(const QString& text) { m_message->setText(text); }

QString ZelkLoadFailure::message() const { return m_message->text(); }

}  // namespace zelk
