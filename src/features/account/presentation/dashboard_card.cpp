/*
 * Draws a rounded card around a caller's widget and, when a tap action is given, lets mouse,
 * keyboard and assistive technology press it; those three routes meet in tap(). The card and the
 * metric tile read the palette while painting, so a theme change just repaints them, whereas the
 * badge writes its colours into a style sheet and must rebuild it. The action row takes its clicks
 * from QAbstractButton instead and is disabled when it has no action.
 */
#include "features/account/presentation/dashboard_card.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace zelk::account {

namespace {

// A tappable card is one button for assistive technology, named by its title.
class TappableCardAccessible final : public QAccessibleWidget {
 public:
  explicit TappableCardAccessible(DashboardCard* card) : QAccessibleWidget(card, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // The same path as a mouse or key press. Names other than press do nothing, in line with
    // actionNames().
    if (name == pressAction()) static_cast<DashboardCard*>(widget())->tap();
  }
};

// Qt calls this with a class name and the object; null means "not mine" and lets Qt go on to
// another interface. The name check has to come before the cast, and a card without a tap action
// keeps the plain widget interface.
QAccessibleInterface* tappableCardFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(DashboardCard::staticMetaObject.className())) return nullptr;
  auto* card = static_cast<DashboardCard*>(object);
  return card->isTappable() ? new TappableCardAccessible(card) : nullptr;
}

void installCardAccessibility() {
  // The static's initialiser runs on the first call alone, so building further cards does not
  // install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(tappableCardFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

// The title is copied, so fields.title is still usable below, but the action is moved out: from
// here on m_tap must be tested, not fields.tap.
DashboardCard::DashboardCard(Fields fields, QWidget* parent)
    : QWidget(parent), m_title(fields.title), m_tap(std::move(fields.tap)) {
  installCardAccessibility();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Keeps the rows together at the top when the card is taller than its content, instead of
  // spreading them over the spare height.
  column->setAlignment(Qt::AlignTop);
  if (fields.icon) {
    column->addWidget(new AccountIcon(*fields.icon, 24, &ZelkPalette::accentBright));
    column->addSpacing(4);
  }
  column->addWidget(new AccountLabel(fields.title, sectionTitleStyle(), &ZelkPalette::textPrimary));
  column->addSpacing(4);
  column->addWidget(new AccountLabel(fields.subtitle, captionStyle(), &ZelkPalette::textMuted));
  column->addSpacing(12);
  // Adding the child to the layout makes it part of this card's widget tree, so it is deleted with
  // the card.
  if (fields.child != nullptr) column->addWidget(fields.child);

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(14, 14, 14, 14);
  if (fields.scroll) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the horizontal bar off, anything wider could
    // not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent through the palette: a style sheet would restyle every card inside.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Must stay after setWidget(), which turns this property on for the widget it is given; set
    // earlier, it would be undone and the content would cover the card's surface.
    content->setAutoFillBackground(false);
    frame->addWidget(scroll);
  } else {
    frame->addWidget(content);
    // The height hint becomes the upper limit, so a layout with spare room does not stretch the
    // card past its content. A scrolling card keeps the default policy and takes the height it is
    // given.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  }
  if (m_tap) {
    setAccessibleName(m_title);
    // Key presses reach keyPressEvent() only with focus, so a card without an action stays out of
    // the tab order.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void DashboardCard::tap() {
  if (m_tap) m_tap();
}

void DashboardCard::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen is centred on its path. Moving each edge in by half a pixel keeps the whole
  // line inside: on a 200 pixel wide card the box runs from 0.5 to 199.5 and the border covers 0
  // to 1 and 199 to 200.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, 10, 10);
  painter.fillPath(shape, palette.surface);
  // Hover is recorded for every card, so m_tap is tested here to keep plain cards from lighting
  // up. A press outranks hover and doubles the tint.
  if (m_tap && (m_hovered || m_pressed)) {
    painter.fillPath(shape, withAlpha(palette.textPrimary, m_pressed ? 0.10 : 0.05));
  }
  painter.setPen(QPen(palette.border, 1));
  painter.drawPath(shape);
}

void DashboardCard::mousePressEvent(QMouseEvent* event) {
  // The base class ignores the press, which lets it travel on to the parent widget. A press
  // handled here is kept, and Qt then sends the matching release to this card even when the
  // pointer has left it.
  if (!m_tap || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pressed = true;
  update();
}

void DashboardCard::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_tap || !m_pressed) return QWidget::mouseReleaseEvent(event);
  m_pressed = false;
  update();
  // Letting go outside cancels: on a card 200 by 100, a release at (210, 50) runs nothing. The tap
  // comes last, once the pressed state is cleared.
  if (rect().contains(event->position().toPoint())) tap();
}

void DashboardCard::keyPressEvent(QKeyEvent* event) {
  const bool activates =
      event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Other keys go to the base class, so parents can still act on them.
  if (!m_tap || !activates) return QWidget::keyPressEvent(event);
  tap();
}

void DashboardCard::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QWidget::enterEvent(event);
}

void DashboardCard::leaveEvent(QEvent* event) {
  m_hovered = false;
  update();
  QWidget::leaveEvent(event);
}

// textFor() is static, so it can be used before m_state exists; applyColor() reads m_state and has
// to wait for the constructor body.
ConnectionBadge::ConnectionBadge(AccountCloudConnectionState state, QWidget* parent)
    : QLabel(textFor(state), parent), m_state(state) {
  setFont(captionStyle().font(font()));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  applyColor();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ConnectionBadge::applyColor);
}

// The last state shares the final return, which also answers for a value outside the enumeration.
QString ConnectionBadge::textFor(AccountCloudConnectionState state) {
  switch (state) {
    case AccountCloudConnectionState::connected:
      return QStringLiteral("Connected");
    case AccountCloudConnectionState::availableLocal:
      return QStringLiteral("Available locally");
    case AccountCloudConnectionState::notConnected:
      break;
  }
  return QStringLiteral("Not connected");
}

// Returns which palette member to use rather than a colour, so the caller can look it up again in
// whatever palette is current.
PaletteRole ConnectionBadge::colorFor(AccountCloudConnectionState state) {
  switch (state) {
    case AccountCloudConnectionState::connected:
      return &ZelkPalette::success;
    case AccountCloudConnectionState::availableLocal:
      return &ZelkPalette::accentBright;
    case AccountCloudConnectionState::notConnected:
      break;
  }
  return &ZelkPalette::textMuted;
}

void ConnectionBadge::applyColor() {
  const QColor color = ZelkThemeContext::palette().*colorFor(m_state);
  const QColor fill = withAlpha(color, 0.12);
  // Each arg() fills the lowest number still open, so the calls must keep the order of the
  // placeholders. The text takes the full colour and the pill a 12% tint of it.
  setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, %5); border-radius: 9px; padding: 2px 8px;")
                    .arg(color.name())
                    .arg(fill.red())
                    .arg(fill.green())
                    .arg(fill.blue())
                    .arg(fill.alphaF()));
}

MetricTile::MetricTile(const QString& label, const QString& value, QWidget* parent) : QFrame(parent) {
  setFixedWidth(142);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);
  // label() and value() find these two by position, 0 and 1 among the AccountLabel children, so
  // their order must hold and no other AccountLabel may be added ahead of them.
  column->addWidget(new AccountLabel(label, captionStyle(), &ZelkPalette::textMuted));
  column->addWidget(new AccountLabel(value, metricStyle(), &ZelkPalette::textPrimary));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QString MetricTile::label() const { return findChildren<AccountLabel*>().value(0)->fullText(); }
QString MetricTile::value() const { return findChildren<AccountLabel*>().value(1)->fullText(); }

void MetricTile::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.background);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

ActionRow::ActionRow(const QString& title, const QString& subtitle, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_action(std::move(action)) {
  setText(title);
  // hasAction() tests the member, which already holds the action; the moved-from parameter can no
  // longer tell.
  setEnabled(hasAction());
  setCursor(hasAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 6, 4, 6);
  row->setSpacing(12);
  auto* leading = new AccountIcon(hasAction() ? ZelkIcons::kArrowForward : ZelkIcons::kBlock, 20,
                                  hasAction() ? &ZelkPalette::textPrimary : &ZelkPalette::textMuted);
  leading->setObjectName(QStringLiteral("leading"));
  row->addWidget(leading);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  texts->addWidget(
      new AccountLabel(title, bodyStyle(), hasAction() ? &ZelkPalette::textPrimary : &ZelkPalette::textMuted));
  texts->addWidget(new AccountLabel(subtitle, captionStyle(), &ZelkPalette::textSecondary));
  row->addLayout(texts, 1);
  if (hasAction()) {
    auto* chevron = new AccountIcon(ZelkIcons::kChevronRight, 20, &ZelkPalette::textSecondary);
    chevron->setObjectName(QStringLiteral("trailing"));
    row->addWidget(chevron);
    // Connected only when there is an action, since calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
  }
}

QString ActionRow::leadingIcon() const { return findChild<AccountIcon*>(QStringLiteral("leading"))->name(); }
// The trailing icon is created only for a row with an action, so finding none is a normal answer
// here.
bool ActionRow::hasChevron() const { return findChild<AccountIcon*>(QStringLiteral("trailing")) != nullptr; }

QSize ActionRow::sizeHint() const { return layout()->sizeHint(); }

void ActionRow::paintEvent(QPaintEvent*) {
  // An idle or disabled row paints no background of its own; its icons and labels are child
  // widgets and draw themselves.
  if (!isEnabled() || !(underMouse() || isDown())) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(ZelkThemeContext::palette().textPrimary, isDown() ? 0.10 : 0.05));
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

}  // namespace zelk::account
