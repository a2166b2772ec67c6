#include "app/router/router_error_page.h"

#include "app/router/app_router.h"
#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

RouterErrorPage::RouterErrorPage(AppRouter& router, const QString& error, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("router-error-page"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);
  layout->addStretch();

  auto* heading = new QLabel(QStringLiteral("Page not available"), this);
  heading->setObjectName(QStringLiteral("router-error-heading"));
  setTextRole(heading, ZelkTextRole::headlineSmall);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);

  auto* message = new QLabel(error, this);
  message->setObjectName(QStringLiteral("router-error-message"));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(message, ZelkTextRole::bodyMedium);
  layout->addWidget(message);

  auto* home = new QPushButton(QStringLiteral("Go to dashboard"), this);
  home->setObjectName(QStringLiteral("router-error-home"));
  setButtonVariant(home, QStringLiteral("filled"));
  QPointer<AppRouter> target(&router);
  connect(home, &QPushButton::clicked, this, [target] {
    if (target) target->go(QStringLiteral("/dashboard"));
  });
  layout->addWidget(home, 0, Qt::AlignHCenter);
  layout->addStretch();
}

}  // namespace zelk
