#include "design_system/zelk_notice.h"

#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zelk {

ZelkNotice::ZelkNotice(const QString& text, QWidget* host, const QString& actionLabel,
                       std::function<void()> onAction)
    : QFrame(host), m_text(new QLabel(text, this)), m_onAction(std::move(onAction)) {
  setObjectName(QStringLiteral("zelk-notice"));
  setSurfaceRole(this, QStringLiteral("notice"));
  m_text->setObjectName(QStringLiteral("zelk-notice-text"));
  m_text->setWordWrap(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);
  layout->addWidget(m_text, 1);
  if (!actionLabel.isEmpty()) {
    auto* action = new QPushButton(actionLabel, this);
    action->setObjectName(QStringLiteral("zelk-notice-action"));
    connect(action, &QPushButton::clicked, this, [this] {
      if (m_onAction) m_onAction();
    });
    layout->setContentsMargins(16, 6, 8, 6);
    layout->addWidget(action, 0, Qt::AlignVCenter);
  }
  setGraphicsEffect(new QGraphicsDropShadowEffect(this));
  host->installEventFilter(this);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ZelkNotice::themeChanged);
  themeChanged();
}

bool ZelkNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) place();
  return QFrame::eventFilter(watched, event);
}

bool ZelkNotice::event(QEvent* event) {
  const bool result = QFrame::event(event);
  // The text or the style changed what it needs.
  if (event->type() == QEvent::LayoutRequest) place();
  return result;
}

void ZelkNotice::place() {
  QWidget* host = parentWidget();
  const ZelkSnackBarTheme& look = ZelkThemeContext::theme().snackBar;
  const int width = std::max(0, std::min(look.width, host->width() - 2 * look.margin));
  ensurePolished();
  const int forWidth = hasHeightForWidth() ? heightForWidth(width) : -1;
  const int height = std::max(forWidth > 0 ? forWidth : sizeHint().height(), minimumSizeHint().height());
  setGeometry((host->width() - width) / 2, host->height() - look.margin - height, width, height);
  raise();
}

void ZelkNotice::setFailure(bool failure) {
  m_failure = failure;
  themeChanged();
}

void ZelkNotice::themeChanged() {
  const ZelkThemeData& theme = ZelkThemeContext::theme();
  m_text->setStyleSheet(m_failure ? QStringLiteral("QLabel { color: %1; }").arg(dangerText(ZelkThemeContext::palette()).name())
                                  : QString());
  const double elevation = theme.snackBar.elevation;
  auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
  // A soft shadow that falls below, deeper as the notice sits higher; a dark
  // page needs a denser one to show at all.
  shadow->setBlurRadius(2.5 * elevation);
  shadow->setOffset(0, elevation / 2.0);
  shadow->setColor(QColor(0, 0, 0, theme.isDark() ? 170 : 64));
  place();
}

}  // namespace zelk
