/*
 * Builds the overlay frame: a header with the label and two buttons, a divider, and an empty body
 * that setContent() fills. The panel does not hide or delete itself; the buttons and Escape only
 * call the functions handed in, and the owner acts on them. Either function may be empty, and its
 * control then does nothing.
 */
#include "features/workspace/presentation/peek_panel.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// One line, cut with an ellipsis when the overlay is narrow.
class ElidedLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Paints the text itself, since QLabel would cut it off without an ellipsis. Only the drawn text
  // is shortened; text() still gives the whole label.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width()));
  }
};

QToolButton* headerButton(QWidget* parent, const QString& objectName, const QString& icon, const QString& tooltip,
                          std::function<void()> action) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setFixedSize(28, 28);
  button->setIconSize(QSize(14, 14));
  button->setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textSecondary, 14));
  button->setToolTip(tooltip);
  QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

}  // namespace

PeekPanel::PeekPanel(const QString& label, std::function<void()> close, std::function<void()> pin, QWidget* parent)
    : QFrame(parent), m_label(label), m_body(new QVBoxLayout) {
  setObjectName(QStringLiteral("panel-peek-") + label);
  setAccessibleName(QStringLiteral("Panel peek"));
  setAttribute(Qt::WA_StyledBackground, true);
  // The selector names this object, so the background does not spread to the frames inside it,
  // such as the divider. The label is part of that name and has to be valid in a style sheet
  // selector.
  setStyleSheet(
      QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName(), ZelkThemeContext::palette().surface.name()));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  // With kElevation at 12 this gives a blur radius of 30 and a downward offset of 4.
  shadow->setBlurRadius(2.5 * kElevation);
  shadow->setOffset(0, kElevation / 3.0);
  shadow->setColor(QColor(0, 0, 0, ZelkThemeContext::theme().isDark() ? 170 : 72));
  setGraphicsEffect(shadow);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(10, 0, 2, 0);
  row->setSpacing(0);
  auto* title = new ElidedLabel(header);
  title->setObjectName(QStringLiteral("panel-peek-label"));
  setTextRole(title, ZelkTextRole::labelSmall);
  title->setMinimumWidth(0);
  // Ignored drops the label's size hint, so the row can squeeze it below the width of its full
  // text and the ellipsis comes into play.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title->setText(label);
  row->addWidget(title, 1);
  row->addSpacing(10);
  row->addWidget(headerButton(header, QStringLiteral("panel-peek-pin"), QStringLiteral("layout_push_pin"),
                              QStringLiteral("Pin ") + label, std::move(pin)));
  // Shared by the close button and the Escape shortcut, which each keep a copy.
  const std::function<void()> closeAction = close;
  row->addWidget(headerButton(header, QStringLiteral("panel-peek-close"), QStringLiteral("layout_close"),
                              QStringLiteral("Close ") + label, closeAction));
  column->addWidget(header);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, ZelkThemeContext::palette().divider);
  divider->setPalette(dividerPalette);
  column->addWidget(divider);
  m_body->setContentsMargins(0, 0, 0, 0);
  column->addLayout(m_body, 1);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape works only while the focus is on the panel or inside it, which is why the panel takes
  // the focus below.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [closeAction] {
    if (closeAction) closeAction();
  });
  // After the first frame, and only while the overlay is still shown.
  QPointer<PeekPanel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
  });
}

// The layout makes the view a child of this panel. A second call adds another view below the first
// instead of replacing it, and content() then gives the newer one.
void PeekPanel::setContent(QWidget* view) {
  m_content = view;
  m_body->addWidget(view);
  // A view that was hidden explicitly before would not appear along with its new parent.
  view->show();
}

}  // namespace zelk
