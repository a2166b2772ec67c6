#include "design_system/zelk_app_bar.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelk {

ZelkAppBar::ZelkAppBar(const QString& title, QWidget* parent) : QFrame(parent), m_title(new QLabel(title, this)) {
  setFixedHeight(kHeight);
  setSurfaceRole(this, QStringLiteral("appBar"));
  m_title->setObjectName(QStringLiteral("appBarTitle"));
  setTextRole(m_title, ZelkTextRole::titleLarge);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->addWidget(m_title);
  layout->addStretch();
}

}  // namespace zelk
