#include "features/poster/presentation/poster_canvas.h"

#include "features/poster/presentation/poster_size_choice.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "shared/widgets/proxy_stage.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

constexpr int kControlMargin = 8;
constexpr int kStripPadding = 4;
constexpr int kControlHeight = 28;

// In the poster's own palette: a poster is a printed sheet in either theme.
QString sizeControlSheet() {
  const auto rgba = [](const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
  };
  return QStringLiteral(
             "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
             " padding: 0px 10px; min-height: 26px; max-height: 26px; font-size: 12px; font-weight: 500; }"
             "QPushButton:hover { background: %4; }"
             "QPushButton:focus { border: 2px solid %5; }")
      .arg(rgba(QColor(poster::kPanelFill.red(), poster::kPanelFill.green(), poster::kPanelFill.blue(), 235)),
           poster::kText.name(), rgba(QColor(poster::kAccent.red(), poster::kAccent.green(), poster::kAccent.blue(), 170)),
           poster::kStrongFill.name(), poster::kAccent.name());
}

}  // namespace

double PosterCanvas::stretchFor(QSizeF offered, QSizeF design) {
  if (offered.isEmpty() || design.isEmpty()) return 1.0;
  const double stretch = (offered.width() / offered.height()) / (design.width() / design.height());
  return std::clamp(stretch, 1.0, kMaxStretch);
}

PosterCanvas::PosterCanvas(PosterStack* stack, bool bounded, QWidget* parent)
    : QGraphicsView(parent), m_stack(stack), m_bounded(bounded) {
  setObjectName(QStringLiteral("poster-canvas"));
  m_proxy = stageInView(this, m_stack, poster::kCanvas);
  liveCanvases().push_back(this);
  // At reading size a space smaller than the sheet scrolls.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (!m_bounded) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_stack->designSize().toSize());
  } else {
    m_sizeControl = new QPushButton(this);
    m_sizeControl->setObjectName(QStringLiteral("poster-size-control"));
    m_sizeControl->setCursor(Qt::PointingHandCursor);
    m_sizeControl->setStyleSheet(sizeControlSheet());
    m_sizeControl->hide();
    m_sizeControl->setFixedHeight(kControlHeight);
    // The strip the control stands in, above the sheet, is the canvas's own.
    setStyleSheet(QStringLiteral("QGraphicsView#poster-canvas { background: %1; border: none; }")
                      .arg(poster::kCanvas.name()));
    connect(m_sizeControl, &QPushButton::clicked, this, [this] { setReadingSize(!m_reading); });
    // A window shortcut, so it works wherever the focus is; only the poster
    // claimSizeShortcut chooses has it enabled.
    m_sizeShortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_0)), this);
    m_sizeShortcut->setContext(Qt::WindowShortcut);
    m_sizeShortcut->setAutoRepeat(false);
    m_sizeShortcut->setEnabled(false);
    connect(m_sizeShortcut, &QShortcut::activated, this, [this] { setReadingSize(!m_reading); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      const auto inside = [this](QWidget* widget) {
        return widget != nullptr && (widget == this || isAncestorOf(widget) || m_stack->isAncestorOf(widget));
      };
      if (inside(old) || inside(now)) claimSizeShortcut(window());
    });
  }
  relayout();
}

// A focus change while the view's bases are being destroyed must not reach
// the canvas any more.
PosterCanvas::~PosterCanvas() {
  disconnect(m_focusWatch);
  std::vector<PosterCanvas*>& canvases = liveCanvases();
  canvases.erase(std::remove(canvases.begin(), canvases.end(), this), canvases.end());
}

// Every poster canvas, whatever window it is in: the choice of the one that
// takes Ctrl+0 looks at these, not at every widget of the window (an
// explorer holds a row for each of the project's assets).
std::vector<PosterCanvas*>& PosterCanvas::liveCanvases() {
  static std::vector<PosterCanvas*> canvases;
  return canvases;
}

void PosterCanvas::setMinimumStretch(double stretch) {
  m_minimumStretch = std::clamp(stretch, 1.0, kMaxStretch);
  if (!m_bounded) setFixedSize(QSizeF(m_stack->designSize().width() * m_minimumStretch, m_stack->designSize().height()).toSize());
  relayout();
}

void PosterCanvas::setKind(const QString& kind) {
  m_kind = kind;
  if (!m_bounded) return;
  m_reading = PosterSizeChoice::instance().readingSize(m_kind);
  relayout();
}

void PosterCanvas::setReadingSize(bool reading) { showSize(reading, std::nullopt); }

QSize PosterCanvas::sizeHint() const { return m_stack->designSize().toSize() / 2; }

QRectF PosterCanvas::drawnRect() const {
  const QRectF inScene = m_proxy->sceneTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_stack->size())));
  return viewportTransform().mapRect(inScene);
}

void PosterCanvas::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  relayout();
}

void PosterCanvas::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (m_bounded && (event->modifiers() & Qt::ControlModifier)) {
    if (delta.y() != 0) showSize(delta.y() > 0, std::optional<QPointF>(event->position()));
    event->accept();
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    // A wheel turned with Shift scrolls sideways wherever the pointer is,
    // before a part of the sheet can take it.
    const int turned = delta.y() != 0 ? delta.y() : delta.x();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - turned * QApplication::wheelScrollLines() * bar->singleStep() / 120);
    event->accept();
    return;
  }
  QGraphicsView::wheelEvent(event);
}

void PosterCanvas::showSize(bool reading, std::optional<QPointF> anchor) {
  // Where the whole sheet already reads, there is no other size to show.
  if (!m_bounded || reading == m_reading || m_wholeScale >= kMinScale) return;
  // The spot under the pointer stays under it, as a share of the sheet: the
  // sheet's stretch may change with its scale. Without one, the sheet is
  // read from its top left, where its title and first column are.
  const QRectF before = drawnRect();
  const QPointF at = anchor.value_or(before.topLeft());
  const QPointF share = anchor ? QPointF((at.x() - before.left()) / std::max(1.0, before.width()),
                                         (at.y() - before.top()) / std::max(1.0, before.height()))
                               : QPointF(0, 0);
  m_reading = reading;
  PosterSizeChoice::instance().setReadingSize(m_kind, reading);
  relayout();
  const QRectF inScene = m_proxy->sceneTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_stack->size())));
  const QPointF spot(inScene.left() + std::clamp(share.x(), 0.0, 1.0) * inScene.width(),
                     inScene.top() + std::clamp(share.y(), 0.0, 1.0) * inScene.height());
  const QPointF target = anchor ? *anchor : QPointF(0, 0);
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(spot.x() - target.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(spot.y() - target.y())));
}

void PosterCanvas::keyPressEvent(QKeyEvent* event) {
  // A key sent to the canvas itself is its own, shortcut or not.
  if (m_bounded && event->key() == Qt::Key_0 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    setReadingSize(!m_reading);
    event->accept();
    return;
  }
  QGraphicsView::keyPressEvent(event);
}

bool PosterCanvas::holdsFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == this || isAncestorOf(focus) || m_stack->isAncestorOf(focus));
}

void PosterCanvas::claimSizeShortcut(QWidget* window) {
  if (window == nullptr) return;
  std::vector<PosterCanvas*> canvases;
  for (PosterCanvas* canvas : liveCanvases()) {
    if (canvas->window() == window) canvases.push_back(canvas);
  }
  const bool pointed = std::any_of(canvases.begin(), canvases.end(),
                                   [](const PosterCanvas* canvas) { return canvas->m_pointerOver && canvas->isVisible(); });
  for (PosterCanvas* canvas : canvases) {
    if (canvas->m_sizeShortcut == nullptr) continue;
    const bool chosen = canvas->isVisible() && (pointed ? canvas->m_pointerOver : canvas->holdsFocus());
    canvas->m_sizeShortcut->setEnabled(chosen);
  }
}

void PosterCanvas::enterEvent(QEnterEvent* event) {
  QGraphicsView::enterEvent(event);
  m_pointerOver = true;
  claimSizeShortcut(window());
}

void PosterCanvas::leaveEvent(QEvent* event) {
  QGraphicsView::leaveEvent(event);
  m_pointerOver = false;
  claimSizeShortcut(window());
}

void PosterCanvas::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  claimSizeShortcut(window());
}

void PosterCanvas::hideEvent(QHideEvent* event) {
  QGraphicsView::hideEvent(event);
  m_pointerOver = false;
  claimSizeShortcut(window());
}

bool PosterCanvas::viewportEvent(QEvent* event) {
  // Scroll bars coming and going change the width a scrolling sheet is
  // laid out for, and move the viewport's corner.
  if (event->type() == QEvent::Resize) {
    if (m_laidOutFor != viewport()->size()) {
      relayout();
    } else {
      placeSizeControl();
    }
  }
  return QGraphicsView::viewportEvent(event);
}

void PosterCanvas::placeSizeControl() {
  if (m_sizeControl == nullptr) return;
  m_sizeControl->adjustSize();
  const QRect sheet = viewport()->geometry();
  m_sizeControl->move(sheet.right() + 1 - kControlMargin - m_sizeControl->width(),
                      sheet.top() - m_strip + (m_strip - m_sizeControl->height()) / 2);
  m_sizeControl->raise();
}

void PosterCanvas::placeStrip() {
  if (m_sizeControl == nullptr) return;
  // Judged on the space without the strip: the strip only takes from it.
  const QSizeF design = m_stack->designSize();
  const QSizeF full = maximumViewportSize() + QSizeF(0, m_strip);
  int strip = 0;
  if (!full.isEmpty()) {
    const double stretch = std::max(stretchFor(full, design), m_minimumStretch);
    const double scale = std::min(full.width() / (design.width() * stretch), full.height() / design.height());
    if (scale < kMinScale) strip = kControlHeight + 2 * kStripPadding;
  }
  if (strip == m_strip) return;
  m_strip = strip;
  setViewportMargins(0, strip, 0, 0);
}

void PosterCanvas::updateSizeControl() {
  if (m_sizeControl == nullptr) return;
  if (m_wholeScale >= kMinScale) {
    m_sizeControl->hide();
    return;
  }
  // The label names what a click does; the scale shown now is in the tip.
  const auto percent = [](double scale) { return QStringLiteral("%1 %").arg(std::lround(scale * 100)); };
  if (m_reading) {
    m_sizeControl->setText(QStringLiteral("Show whole sheet"));
    m_sizeControl->setToolTip(QStringLiteral("Shown at %1. Show the whole sheet (Ctrl+wheel down, Ctrl+0)")
                                  .arg(percent(m_scale)));
  } else {
    m_sizeControl->setText(QStringLiteral("Show at reading size"));
    m_sizeControl->setToolTip(QStringLiteral("Shown at %1. Show at reading size (Ctrl+wheel up, Ctrl+0)")
                                  .arg(percent(m_wholeScale)));
  }
  placeSizeControl();
  m_sizeControl->show();
}

void PosterCanvas::relayout() {
  // The strip coming or going resizes the viewport, which lays out again.
  if (m_relayingOut) return;
  const QScopedValueRollback<bool> relaying(m_relayingOut, true);
  placeStrip();
  const QSizeF design = m_stack->designSize();
  // The whole space, as if no scroll bar took any of it: a poster that fits
  // there needs none.
  const QSizeF whole = maximumViewportSize();
  m_laidOutFor = viewport()->size();
  if (!m_bounded || whole.isEmpty()) {
    scene()->setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
    m_stack->setStretch(m_minimumStretch);
    m_scale = 1.0;
    m_wholeScale = 1.0;
    m_proxy->setTransform(QTransform());
    updateSizeControl();
    return;
  }
  double stretch = std::max(stretchFor(whole, design), m_minimumStretch);
  double scale = std::min(whole.width() / (design.width() * stretch), whole.height() / design.height());
  m_wholeScale = scale;
  QSizeF offered = whole;
  const bool scrolls = m_reading && scale < kMinScale;
  if (scrolls) {
    // Scrolls: laid out for the space a scroll bar leaves, as wide as it
    // allows.
    scale = kMinScale;
    offered = viewport()->size();
    stretch = std::clamp(offered.width() / (design.width() * scale), m_minimumStretch, kMaxStretch);
  }
  m_stack->setStretch(stretch);
  m_scale = scale;
  // The stack on whole pixels may pass the space by a pixel; that is no
  // reason to scroll.
  const QSizeF drawn = QSizeF(m_stack->size()) * scale;
  const QSizeF room(drawn.width() <= offered.width() + 1 ? offered.width() : drawn.width(),
                    drawn.height() <= offered.height() + 1 ? offered.height() : drawn.height());
  const double dx = std::max(0.0, (offered.width() - drawn.width()) / 2);
  const double dy = std::max(0.0, (offered.height() - drawn.height()) / 2);
  // A poster that fits takes no more than the viewport, so scroll bars left
  // from a smaller space go.
  scene()->setSceneRect(scrolls ? QRectF(QPointF(0, 0), room) : QRectF(QPointF(0, 0), viewport()->size()));
  QTransform fit;
  fit.translate(dx, dy);
  fit.scale(scale, scale);
  m_proxy->setTransform(fit);
  updateSizeControl();
}

}  // namespace zelk
