/*
 * Builds the account poster's rows and cards out of small widgets that paint themselves. Cloud
 * snapshot answers are first reduced to an AccountRowStatus, from which the word, dot colour and
 * text colour are derived. Factory functions and PosterRow put glyphs, text lines and status marks
 * into margin-free layouts, and accountPosterCard wraps a finished body in a panel. Rows must
 * already be inside the body when the card is built, because that is when their labels are lined
 * up. Clicks and keys reach a row's callback through PosterTapArea, its base class.
 */
#include "features/account/presentation/account_poster_parts.h"

#include "design_system/brand_logo.h"
#include "design_system/zelk_icons.h"
#include "features/account/presentation/account_center_text.h"
#include "features/account/presentation/account_provider_panels.h"
#include "features/connectors/domain/provider_icon_registry.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_text.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

using namespace account_poster;

// Shared by posterProviderMark, which gives the fallback glyph this object name, and
// posterMarkShowsCloudGlyph, which searches for it.
const char* const kCloudGlyphKey = "account-poster-cloud-glyph";

// The pixel ratio the painter really draws at, the poster's scale included.
qreal drawnRatio(QPainter& painter) {
  const QTransform world = painter.worldTransform();
  // The determinant is the factor by which area grows, so its root is the length scale whatever
  // the rotation: a poster scaled by 1.5 has 2.25 and yields 1.5. Scales below 1 are raised to 1
  // in the return, so shrinking does not lower the pixmap's resolution.
  const double scale = std::sqrt(std::abs(world.determinant()));
  return paintPixelRatio(painter) * std::max(1.0, scale);
}

// The pixmap is requested by the area's width alone, so areas are expected to be square. The
// source rectangle uses glyph.size(), which counts device pixels, so the whole pixmap is mapped
// onto the area at any pixel ratio.
void drawGlyph(QPainter& painter, const QRectF& area, const QString& name, const QColor& colour) {
  const QPixmap glyph = ZelkIcons::pixmap(name, static_cast<int>(std::ceil(area.width())), colour, drawnRatio(painter));
  painter.drawPixmap(area, glyph, QRectF(QPointF(0, 0), QSizeF(glyph.size())));
}

// Margins are zeroed because a layout installed on a widget otherwise takes the style's default
// ones, which would shift the poster's fixed measures.
QHBoxLayout* bareRow(QWidget* owner, int spacing = 0) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

// Without an owner the column must be added to another layout, which then takes ownership of it.
QVBoxLayout* bareColumn(QWidget* owner = nullptr, int spacing = 0) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

}  // namespace

// The switch has no default, so compilers that check enum switches can point out a newly added
// status. Until it gets a case, it would read as the dash.
QString accountRowStatusWord(AccountRowStatus status) {
  switch (status) {
    case AccountRowStatus::connected:
      return QStringLiteral("Connected");
    case AccountRowStatus::local:
      return QStringLiteral("Local");
    case AccountRowStatus::notConnected:
      return QStringLiteral("Not connected");
    case AccountRowStatus::unknown:
      break;
  }
  return QStringLiteral("—");
}

QColor accountRowStatusColor(AccountRowStatus status) {
  switch (status) {
    case AccountRowStatus::connected:
      return QColor(0x3D, 0xDC, 0x84);
    case AccountRowStatus::local:
      return QColor(0x6F, 0xA8, 0xFF);
    case AccountRowStatus::notConnected:
    case AccountRowStatus::unknown:
      break;
  }
  return kDisabled;
}

// The choice rests on comparing colours: notConnected and unknown share kDisabled as their dot
// colour and so get kSecondary here, while connected and local keep the dot's colour. Giving
// another status kDisabled as its dot would change its text too.
QColor accountRowStatusTextColor(AccountRowStatus status) {
  // The dimmed dot's colour falls below 3:1 as text.
  return accountRowStatusColor(status) == kDisabled ? kSecondary : accountRowStatusColor(status);
}

// Neither this function nor providerStatusOf returns unknown; that value is left to callers that
// have no answer from a snapshot.
AccountRowStatus cloudStatusOf(const AccountCloudSnapshot& snapshot, const QString& serviceId) {
  switch (snapshot.connectionStateOf(serviceId)) {
    case AccountCloudConnectionState::connected:
      return AccountRowStatus::connected;
    case AccountCloudConnectionState::availableLocal:
      return AccountRowStatus::local;
    case AccountCloudConnectionState::notConnected:
      break;
  }
  return AccountRowStatus::notConnected;
}

AccountRowStatus providerStatusOf(const AccountCloudSnapshot& snapshot, const QString& providerId) {
  return snapshot.isProviderConnected(providerId) ? AccountRowStatus::connected : AccountRowStatus::notConnected;
}

QString accountPosterBytes(std::int64_t bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // The unit index stops at 4, so larger amounts stay in TB: 2048 TB reads "2048.0 TB". 1023 stays
  // "1023 B" and 1024 becomes "1.0 KB". Negative values never enter the loop and are shown in
  // bytes.
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  return QString::number(value, 'f', unit == 0 ? 0 : 1) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString accountPosterInitials(const QString& displayName) {
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));
  const QStringList words = displayName.split(kSpace, Qt::SkipEmptyParts);
  QString initials;
  // Empty parts were skipped in the split, so leading or doubled spaces do not use up one of the
  // two places: "  main work account" gives "MW", and a single word gives one initial.
  for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) initials += words[i].left(1).toUpper();
  return initials;
}

namespace account_poster {
poster::TextStyle secondaryStyle() { return {10, 400, 0, 0, kSecondary}; }
poster::TextStyle cardTitleStyle() { return {13.5, 600, 0.6, 0, kAccent}; }
poster::TextStyle textStyle(double size, QColor color, int weight) { return {size, weight, 0, 0, color}; }
}  // namespace account_poster

PosterGlyph::PosterGlyph(const QString& name, int size, QColor color, QWidget* parent)
    : QWidget(parent), m_name(name), m_color(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground, true);
}

// The pixmap is asked for at paint time because the ratio it needs depends on the painter's
// current scale, which is not known when the widget is built.
void PosterGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  drawGlyph(painter, QRectF(rect()), m_name, m_color);
}

PosterLine::PosterLine(const QString& text, const poster::TextStyle& style, int maxLines, bool shrink,
                       Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_maxLines(maxLines), m_shrink(shrink), m_alignment(alignment) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PosterLine::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  update();
}

// The width is that of the whole text on one line, even when wrapping is allowed; minimumSizeHint
// reports 0, so a layout may still squeeze it. Shrinking text reserves one line whatever
// m_maxLines says. Fractions round up: two lines of 13.2 need 27.
QSize PosterLine::sizeHint() const {
  const QFontMetricsF metrics(m_style.font());
  const int lines = m_shrink ? 1 : std::max(1, m_maxLines);
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
          static_cast<int>(std::ceil(metrics.lineSpacing() * lines))};
}

void PosterLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPosterText(painter, rect(), m_text, m_style, m_maxLines, m_shrink, m_alignment);
}

PosterStatusMark::PosterStatusMark(AccountRowStatus status, QWidget* parent) : QWidget(parent), m_status(status) {
  setObjectName(QStringLiteral("account-poster-status"));
  setAccessibleName(word());
  setAttribute(Qt::WA_TranslucentBackground, true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The 10 is the 6-wide dot plus a gap of 4 and must match the text offset in paintEvent, or the
// word would be scaled down or leave spare room.
QSize PosterStatusMark::sizeHint() const {
  const QFontMetricsF metrics(secondaryStyle().font());
  return {static_cast<int>(std::ceil(10 + metrics.horizontalAdvance(word()))),
          static_cast<int>(std::ceil(metrics.height()))};
}

// Measures a temporary widget for each status, so it needs a running QApplication and the GUI
// thread. A status added to the enum must be added to this list too, or its word may be wider than
// the column.
int PosterStatusMark::widestWidth() {
  int widest = 0;
  for (const AccountRowStatus status : {AccountRowStatus::connected, AccountRowStatus::local,
                                        AccountRowStatus::notConnected, AccountRowStatus::unknown}) {
    widest = std::max(widest, PosterStatusMark(status).sizeHint().width());
  }
  return widest;
}

void PosterStatusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor colour = accountRowStatusColor(m_status);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, (height() - 6) / 2.0, 6, 6));
  // The width is held at 0 or more, since a mark narrower than 10 has no room left beside the dot.
  paintPosterText(painter, QRectF(10, 0, std::max(0, width() - 10), height()), word(),
                  secondaryStyle().withColor(accountRowStatusTextColor(m_status)), 1, true, Qt::AlignLeft);
}

PosterActionButton::PosterActionButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setText(label);
  setAccessibleName(label);
  setFixedHeight(26);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setEnabled(static_cast<bool>(action));
  // Calling an empty std::function throws, so the signal is connected only when there is an
  // action. The lambda holds its own copy, which outlives the caller's fields, and using this as
  // context ends the connection with the button.
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

QSize PosterActionButton::sizeHint() const { return {160, 26}; }

void PosterActionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink = isEnabled() ? kAccent : kDisabled;
  QColor border = isEnabled() ? kOutline : kDisabled;
  if (!isEnabled()) border.setAlphaF(0.5);
  painter.setPen(QPen(border, 1));
  painter.setBrush(underMouse() && isEnabled() ? poster::kHover : QColor(Qt::transparent));
  // Half a unit of inset puts the centre of the 1-wide border inside the widget, so its outer half
  // is not clipped.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  // Label and arrow together, centred, scaled down when the button is narrow.
  const poster::TextStyle style = textStyle(11, ink);
  const QFontMetricsF metrics(style.font());
  // Natural width is the label, a gap of 4 and the 12-wide arrow; room leaves 6 free on either
  // side. A natural width of 150 in a button 112 wide gives a room of 100, a factor of 2/3 and a
  // left offset of 6. The factor is capped at 1, so wide buttons do not enlarge the text.
  const double natural = metrics.horizontalAdvance(text()) + 4 + 12;
  const double room = std::max(1, width() - 12);
  const double factor = std::min(1.0, room / natural);
  // Translating before scaling puts the origin at the content's left end on the vertical middle,
  // so shrinking keeps it centred. What follows is placed in unscaled units around y = 0.
  painter.translate((width() - natural * factor) / 2, height() / 2.0);
  painter.scale(factor, factor);
  // The extra unit of width is slack against rounding, as the box is otherwise exactly as wide as
  // the measured label.
  paintPosterText(painter, QRectF(0, -height() / 2.0, metrics.horizontalAdvance(text()) + 1, height()), text(), style,
                  1, false, Qt::AlignLeft);
  drawGlyph(painter, QRectF(natural - 12, -6, 12, 12), QStringLiteral("account_arrow_forward"), ink);
}

// Cursor, focus and hover are set up only with a callback, so an inert strip takes no stop in the
// tab order.
PosterTapArea::PosterTapArea(std::function<void()> tap, QWidget* parent) : QWidget(parent), m_tap(std::move(tap)) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  if (m_tap) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
  }
}

// A press that is not taken is ignored, which lets Qt offer it to the parent widget. Pressing
// another button while the left one is held clears m_pressed and so cancels the click.
void PosterTapArea::mousePressEvent(QMouseEvent* event) {
  m_pressed = m_tap && event->button() == Qt::LeftButton;
  event->setAccepted(m_pressed);
}

void PosterTapArea::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the strip cancels the tap. The flag is cleared before the callback runs, so
  // a callback that processes further events does not find a press still pending.
  const bool run = m_pressed && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (run) m_tap();
}

// A handled key returns without reaching the base class, whose default handling would pass it on
// to the parent.
void PosterTapArea::keyPressEvent(QKeyEvent* event) {
  if (m_tap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    m_tap();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Hover changes repaint only a strip with a callback, since paintEvent draws nothing for the
// others. Focus changes need no override here: QWidget's own focus handlers call update().
void PosterTapArea::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  if (m_tap) update();
  QWidget::enterEvent(event);
}

void PosterTapArea::leaveEvent(QEvent* event) {
  m_hovered = false;
  if (m_tap) update();
  QWidget::leaveEvent(event);
}

// Runs before the child widgets paint, so the highlight lies behind a row's mark and texts. Hover
// fills the strip; focus fills it and adds the accent outline.
void PosterTapArea::paintEvent(QPaintEvent*) {
  if (!m_tap || (!m_hovered && !hasFocus())) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(hasFocus() ? QPen(kAccent, 1) : Qt::NoPen);
  painter.setBrush(poster::kHover);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QWidget* posterProviderMark(const QString& providerId, QSize box, QWidget* parent) {
  const ProviderIconEntry entry = ProviderIconRegistry::standard().resolveForSurface(providerId, true);
  const std::optional<QString> asset = entry.assetDark() ? entry.assetDark() : entry.assetLight();
  auto* image = new AccessibleImage(parent);
  image->setObjectName(QStringLiteral("account-poster-mark-") + providerId);
  image->setAccessibleName(entry.accessibleName());
  image->setFixedSize(box);
  auto* holder = bareRow(image);
  if (asset) {
    const double side = std::min<double>(box.height(), 20);
    // A wordmark fitted into a near-square box shrinks to an unreadable bar:
    // it keeps the box's height and takes the width its shape asks, within
    // the 50 the centre's other marks are held to, and widens its slot.
    const double width = std::max(std::min<double>(box.width(), 32), providerMarkWidth(entry) * side / 20);
    // In a 24 by 20 box, a mark width of 50 gives an image 50 wide, while a width of 20 gives 24
    // and leaves the box alone. PosterRow::markWidth later reads this fixed width, so the widening
    // must happen here.
    if (width > box.width()) image->setFixedSize(static_cast<int>(std::ceil(width)), box.height());
    holder->addWidget(new BrandLogo(*asset, width, side, ZelkIcons::kImageUnavailable), 0, Qt::AlignCenter);
  } else {
    auto* glyph = new PosterGlyph(QStringLiteral("account_cloud"), std::min(box.width(), box.height()), kSecondary);
    glyph->setObjectName(QLatin1String(kCloudGlyphKey));
    holder->addWidget(glyph, 0, Qt::AlignCenter);
  }
  return image;
}

bool posterMarkShowsCloudGlyph(const QWidget* mark) {
  return mark != nullptr && mark->findChild<QWidget*>(QLatin1String(kCloudGlyphKey)) != nullptr;
}

// The text column has the stretch, which pushes the status and chevron to the row's end; the
// stretches above and below centre one or two lines. The layout owns m_markGap, so that pointer is
// valid as long as the layout is.
PosterRow::PosterRow(const PosterRowFields& fields, QWidget* parent)
    : PosterTapArea(fields.tap, parent), m_chevron(static_cast<bool>(fields.tap)), m_status(fields.status) {
  setObjectName(QStringLiteral("account-poster-row-") + fields.id);
  setAccessibleName(fields.label + QStringLiteral(", ") + accountRowStatusWord(fields.status));
  setFixedHeight(fields.height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = bareRow(this);
  m_mark = posterProviderMark(fields.id, QSize(24, 20));
  row->addWidget(m_mark);
  m_markGap = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row->addSpacerItem(m_markGap);
  auto* texts = bareColumn();
  texts->addStretch(1);
  texts->addWidget(new PosterLine(fields.label, textStyle(11.5)));
  if (fields.detail) texts->addWidget(new PosterLine(*fields.detail, secondaryStyle().withSize(9)));
  texts->addStretch(1);
  row->addLayout(texts, 1);
  row->addSpacing(6);
  row->addWidget(new PosterStatusMark(fields.status));
  if (m_chevron) {
    row->addSpacing(2);
    auto* chevron = new PosterGlyph(QStringLiteral("account_chevron"), 16, kSecondary);
    chevron->setObjectName(QStringLiteral("account-poster-chevron"));
    row->addWidget(chevron);
  }
}

// setFixedSize also sets the minimum width, so this is right before any layout pass has run, when
// width() may not be.
int PosterRow::markWidth() const { return m_mark->minimumWidth(); }

// The gap makes up what the mark lacks: for a column of 50, a mark of 24 gets a gap of 34 and a
// mark of 50 gets 8, so both labels start at 58. changeSize does not tell the layout, hence the
// invalidate().
void PosterRow::setMarkColumn(int width) {
  m_markGap->changeSize(8 + std::max(0, width - markWidth()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  layout()->invalidate();
}

// The widest mark must be known before any gap is set, hence two passes. The search covers nested
// children but not root itself. Gaps do not affect markWidth, so running it again gives the same
// result.
void lineUpPosterRows(QWidget* root) {
  const QList<PosterRow*> rows = root->findChildren<PosterRow*>();
  int widest = 0;
  for (const PosterRow* row : rows) widest = std::max(widest, row->markWidth());
  for (PosterRow* row : rows) row->setMarkColumn(widest);
}

QWidget* posterInfoRow(const QString& icon, const QString& title, const QString& subtitle, const QString& value,
                       QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("account-poster-info-row"));
  view->setFixedHeight(34);
  auto* row = bareRow(view);
  row->addWidget(new PosterGlyph(icon, 16, kSecondary));
  row->addSpacing(8);
  auto* texts = bareColumn();
  texts->addStretch(1);
  texts->addWidget(new PosterLine(title, textStyle(11.5)));
  texts->addWidget(new PosterLine(subtitle, secondaryStyle().withSize(9)));
  texts->addStretch(1);
  // The stretch gives spare width to the texts and keeps the value at the right edge.
  row->addLayout(texts, 1);
  auto* shown = new PosterLine(value, secondaryStyle(), 1, false, Qt::AlignRight);
  shown->setObjectName(QStringLiteral("account-poster-info-value"));
  row->addWidget(shown);
  return view;
}

PosterEmptyBar::PosterEmptyBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("account-poster-empty-bar"));
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PosterEmptyBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInset);
  // A radius of 3 is half the fixed height of 6, which makes the ends semicircles.
  painter.drawRoundedRect(QRectF(rect()), 3, 3);
}

QWidget* posterUsageRow(const QString& id, const QString& label, AccountRowStatus status, const QString& value,
                        QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("account-poster-usage-") + id);
  view->setFixedHeight(38);
  auto* row = bareRow(view);
  row->addWidget(posterProviderMark(id, QSize(24, 20)));
  row->addSpacing(8);
  auto* column = bareColumn();
  column->addStretch(1);
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  line->addWidget(new PosterLine(label, textStyle(11.5)), 1);
  auto* shown = new PosterLine(value, secondaryStyle(), 1, false, Qt::AlignRight);
  shown->setObjectName(QStringLiteral("account-poster-usage-value"));
  line->addWidget(shown);
  column->addLayout(line);
  column->addSpacing(4);
  column->addWidget(new PosterEmptyBar);
  column->addStretch(1);
  row->addLayout(column, 1);
  row->addSpacing(8);
  auto* mark = new PosterStatusMark(status);
  // Fixing the mark at the widest word's width makes the bars of stacked rows end at the same
  // place whatever their status.
  mark->setFixedWidth(PosterStatusMark::widestWidth());
  row->addWidget(mark);
  return view;
}

// The body is reparented into the card when it is added to the column, so a body widget belongs to
// one card. A null body is allowed.
QWidget* accountPosterCard(const PosterCardFields& fields, QWidget* parent) {
  auto* inner = new QWidget;
  auto* column = bareColumn(inner);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new PosterGlyph(fields.icon, 18, kAccent));
  // A title reads whole: a narrow card sets it smaller rather than cut.
  auto* title = new PosterLine(fields.title, cardTitleStyle(), 1, true);
  title->setObjectName(QStringLiteral("account-poster-card-title-") + fields.id);
  header->addWidget(title, 1);
  column->addLayout(header);
  if (fields.subtitle) {
    auto* subtitle = new QHBoxLayout;
    // 26 is the 18-wide icon plus the header's spacing of 8, so the subtitle starts under the
    // title; change them together.
    subtitle->addSpacing(26);
    subtitle->addWidget(new PosterLine(*fields.subtitle, secondaryStyle()), 1);
    column->addLayout(subtitle);
  }
  column->addSpacing(8);
  if (fields.body != nullptr) {
    // A wordmark is wider than the square marks; the labels beside them
    // still start on one line.
    lineUpPosterRows(fields.body);
    column->addWidget(fields.body, 1);
  } else {
    // Without a body this stretch takes its place, keeping the header at the top and the button at
    // the foot.
    column->addStretch(1);
  }
  // The label decides whether a button appears: a label without an action gives a disabled button,
  // and an action without a label is not shown.
  if (fields.actionLabel) {
    column->addSpacing(6);
    auto* button = new PosterActionButton(*fields.actionLabel, fields.action);
    button->setObjectName(QStringLiteral("account-poster-card-action-") + fields.id);
    column->addWidget(button);
  }
  auto* panel = new PosterPanel(std::nullopt, inner, nullptr, PosterPanel::defaultPadding(), parent);
  panel->setObjectName(QStringLiteral("account-poster-card-") + fields.id);
  panel->setAccessibleName(fields.title);
  return panel;
}

}  // namespace zelk::account
