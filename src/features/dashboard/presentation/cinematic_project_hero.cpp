/*
 * Shows the most recently opened projects one at a time as a large picture with text, an action
 * and slide controls, and steps through them on a timer. CinematicProjectHero holds the project
 * list, index and timer; a HeroFrame is an almost disposable view of one slide, replaced whenever
 * the slide or layout class changes. Provider changes enter through refresh(), and clicks and
 * ticks through go(); both end in rebuildFrame(), which builds the next frame, moves focus over,
 * cross-fades and retires the old one. Within a frame the layers stack as backdrop, overlay,
 * scrim, cover, text and controls. Whatever changes the pixels under the text asks for a new
 * measure, which sets how opaque the scrim must be.
 */
#include "features/dashboard/presentation/cinematic_project_hero.h"

#include "core/domain/project_model.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_scrim.h"
#include "core/domain/project_thumbnail.h"
#include "core/images/cover_image_view.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/projects/application/project_controller.h"

#include "core/platform/animation_preference.h"
#include "shared/widgets/retire_widget.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelk {

namespace {

const QString kDefaultArtwork = QStringLiteral(":/assets/backgrounds/zelk_hero_default.jpg");
const QString kStarfield = QStringLiteral(":/assets/backgrounds/zelk_starfield_overlay.png");
// Applied to the backdrop when the book cover is shown sharp beside the text; without the cover
// the backdrop stays unblurred.
constexpr double kBackdropBlurSigma = 18;
constexpr int kCrossFadeMs = 600;
constexpr int kStarfieldDriftMs = 1200;
constexpr int kDotMs = 250;
constexpr int kCoverGap = 24;
// Text over a picture reads at 4.5:1; measured a little above, for the
// rounding of the veil's blend.
constexpr double kTextOverPictureRatio = 4.6;

// Runs `step` from 0 to 1 over `ms` (at once when `ms` is 0) and then
// `done`; the animation lives as long as `owner`.
void animate(QObject* owner, int ms, QEasingCurve curve, std::function<void(double)> step,
             std::function<void()> done = {}) {
  // With no duration, `step` and `done` run inside this call. A caller in a constructor must
  // therefore have set up everything they touch beforehand.
  if (ms <= 0) {
    step(1.0);
    if (done) done();
    return;
  }
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(ms);
  animation->setEasingCurve(curve);
  // Using `owner` as the connection's context drops the callback once the owner is destroyed, so
  // callbacks may capture it as a plain pointer.
  QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                   [step](const QVariant& value) { step(value.toDouble()); });
  if (done) QObject::connect(animation, &QVariantAnimation::finished, owner, std::move(done));
  // Applies the starting state before the first tick, so the end state is not seen for a moment
  // first.
  step(0.0);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Blends each channel, alpha included, in a straight line: `t` 0 gives `from` and 1 gives `to`. An
// alpha going from 0.5 to 1 is 0.625 at `t` 0.25.
QColor mixed(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// What one slide says and does. `project` is borrowed from the hero's list, which refresh()
// replaces, so it may be read while the frame is being built but not kept. The action follows
// `route` when there is one and otherwise opens the project's studio.
struct FrameContent {
  const ProjectModel* project = nullptr;
  QString eyebrow;
  QString title;
  QString description;
  QString actionLabel;
  std::optional<QString> route;
  bool actionEnabled = true;
  int index = 0;
  int count = 1;
};

// A slide without a project: the null pointer leads to the default artwork and no book cover, and
// a count of 1 leaves out the slide controls.
FrameContent fixedFrame(const QString& title, const QString& description, const QString& action,
                        std::optional<QString> route, bool enabled) {
  return {nullptr, QStringLiteral("Writing desk"), title, description, action, std::move(route), enabled, 0, 1};
}

// `index` counts from 0 and the text from 1, so index 1 of 5 reads "Featured project 2 of 5".
// `route` stays empty, which makes the action open this project. A description of nothing but
// spaces is replaced by a prompt.
FrameContent carouselFrame(const ProjectModel& project, int index, int count) {
  FrameContent frame;
  frame.project = &project;
  frame.eyebrow = count < 2 ? QStringLiteral("Featured project")
                            : QStringLiteral("Featured project %1 of %2").arg(index + 1).arg(count);
  frame.title = project.name();
  frame.description =
      project.description().trimmed().isEmpty() ? QStringLiteral("Continue writing.") : project.description();
  frame.actionLabel = QStringLiteral("Continue writing");
  frame.index = index;
  frame.count = count;
  return frame;
}

// Accepts a null project, as the fixed slides have, and treats a path of only spaces as no cover.
bool hasCover(const ProjectModel* project) {
  return project != nullptr && project->thumbnailPath() && !project->thumbnailPath()->trimmed().isEmpty();
}

// The gradient that keeps the text readable, and over it the drifting
// starfield: decoded on a worker at the size it is drawn, and moved rather
// than redrawn while it drifts.
class HeroOverlay final : public QWidget {
 public:
  // The starfield sits 0.03 of the width further left for each step of the
  // index modulo 4, and drifts there from where the previous frame left it.
  // `settled` is called when the stars arrive and when a drift ends: what
  // lies under the text has changed.
  HeroOverlay(int index, std::optional<int> previousIndex, int driftMs, std::function<void()> settled,
              QWidget* parent)
      : QWidget(parent),
        m_stars(new CoverImageView(kStarfield, {.opacity = 0.55}, this)),
        m_step(index % 4) {
    setObjectName(QStringLiteral("dashboard-hero-starfield"));
    // The overlay covers the whole hero, so it must let the pointer through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(m_stars, &CoverImageView::loaded, this, settled);
    // Positions repeat every four slides: going from index 5 to 1 needs no drift, since both sit
    // at step 1, while going from 3 to 4 drifts back from step 3 to step 0.
    if (previousIndex && *previousIndex % 4 != m_step) {
      const double from = *previousIndex % 4;
      const double to = m_step;
      animate(
          this, driftMs, QEasingCurve::OutCubic,
          [this, from, to](double t) {
            m_step = from + (to - from) * t;
            placeStars();
          },
          settled);
    }
  }
  double step() const { return m_step; }

 protected:
  void resizeEvent(QResizeEvent*) override { placeStars(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor background = dashboardPalette().background;
    // Runs from the bottom left, where the text stands, to the top right, so the veil is nearly
    // solid under the text and almost clear over the far corner. The stars are a child widget and
    // so are drawn on top of it.
    QLinearGradient gradient(rect().bottomLeft(), rect().topRight());
    gradient.setColorAt(0, withAlpha(background, 0.98));
    gradient.setColorAt(0.46, withAlpha(background, 0.76));
    gradient.setColorAt(1, withAlpha(background, 0.08));
    painter.fillRect(rect(), gradient);
  }

 private:
  // Enlarged 1.15 times about the centre, then shifted left.
  void placeStars() {
    // For a width of 1000 at step 1 the box is 1150 wide and its left edge lies at 500 - (575 +
    // 30) = -105.
    const QSizeF box = QSizeF(size()) * 1.15;
    const QPointF topLeft = QRectF(rect()).center() - QPointF(box.width() / 2 + 0.03 * width() * m_step,
                                                              box.height() / 2);
    m_stars->setGeometry(QRectF(topLeft, box).toAlignedRect());
  }

  CoverImageView* m_stars;
  double m_step;
};

// The veil between the picture and the hero's text: over the text block at
// the opacity the pixels under its lines need, feathered out around it.
class TextScrim final : public QWidget {
 public:
  static constexpr int kFeather = 28;

  explicit TextScrim(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboard-hero-scrim"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Tells whether the opacity matches the present layers: measureSoon() clears it and cover()
    // sets it.
    setProperty("measured", false);
  }
  // `block` (in the parent's coordinates) gets `opacity` in full.
  void cover(const QRect& block, double opacity) {
    m_block = block;
    m_opacity = opacity;
    // The widget reaches past the block by the feather but is cut at the parent's edge. With the
    // block at x 32 it starts at 4; with the block at x 20 it starts at 0 and not at -8.
    setGeometry(block.adjusted(-kFeather, -kFeather, kFeather, kFeather) & parentWidget()->rect());
    setProperty("measured", true);
    // The opacity may change while the geometry stays the same, and then setGeometry alone would
    // not cause a repaint.
    update();
  }
  double opacity() const { return m_opacity; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_opacity <= 0 || m_block.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QColor veil = dashboardPalette().background;
    // Moves the block into this widget's own coordinates by its real position. Subtracting
    // kFeather would be wrong where the parent's edge cut the widget short.
    const QRectF block = QRectF(m_block.translated(-pos()));
    // The block is filled once, so it gets the measured opacity exactly;
    // the rings around it fade out.
    painter.fillRect(block, withAlpha(veil, m_opacity));
    constexpr int kRings = 14;
    // Each ring fills just the band between its outline and the previous one, because overlapping
    // translucent fills would add up and darken the inner rings. With 14 rings over 28 pixels each
    // adds 2 pixels; at an opacity of 0.6 the first gets 0.56 and the last 0.04.
    QPainterPath inside;
    inside.addRect(block);
    for (int ring = 1; ring <= kRings; ++ring) {
      const double grow = static_cast<double>(kFeather) * ring / kRings;
      QPainterPath outside;
      outside.addRoundedRect(block.adjusted(-grow, -grow, grow, grow), grow, grow);
      painter.fillPath(outside.subtracted(inside), withAlpha(veil, m_opacity * (1.0 - static_cast<double>(ring) / (kRings + 1))));
      // The next ring is cut out by this outline.
      inside = outside;
    }
  }

 private:
  QRect m_block;
  double m_opacity = 0;
};

// One dot of the slide controls; the current one is wide.
class SlideDot final : public QWidget {
 public:
  // A dot that was current in the previous frame (or becomes current now)
  // changes its width and colour over `ms`.
  SlideDot(int index, int count, bool current, bool wasCurrent, int ms, std::function<void()> onTap)
      : m_current(current), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("dashboard-hero-dot-%1").arg(index));
    setAccessibleName(QStringLiteral("Project %1 of %2").arg(index + 1).arg(count));
    setCursor(Qt::PointingHandCursor);
    const ZelkPalette& palette = dashboardPalette();
    const QColor on = palette.accentBright;
    const QColor off = withAlpha(palette.textMuted, 0.5);
    const double fromWidth = wasCurrent ? 22 : 8;
    const double toWidth = current ? 22 : 8;
    const QColor fromColour = wasCurrent ? on : off;
    const QColor toColour = current ? on : off;
    // A dot whose state did not change gets no duration and takes its final look at once, inside
    // the constructor.
    animate(this, wasCurrent == current ? 0 : ms, QEasingCurve::Linear,
            [this, fromWidth, toWidth, fromColour, toColour](double t) {
              m_colour = mixed(fromColour, toColour, t);
              // The extra 6 pixels are the 3-pixel margin on each side that paintEvent leaves
              // free. A dot halfway through growing is 15 wide, so the widget is 21.
              setFixedSize(static_cast<int>(std::lround(fromWidth + (toWidth - fromWidth) * t)) + 6, 8);
              update();
            });
  }
  bool isCurrent() const { return m_current; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(3, 0, width() - 6, 8), 4, 4);
  }
  void mousePressEvent(QMouseEvent* event) override {
    m_pressed = event->button() == Qt::LeftButton;
  }
  // Only a press that began on this dot taps it: a release after a press
  // elsewhere is not a choice of this project.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback, so one press can give at most one tap.
    m_pressed = false;
    if (tapped) m_onTap();
  }

 private:
  bool m_current;
  bool m_pressed = false;
  QColor m_colour;
  std::function<void()> m_onTap;
};

// `key` becomes the object name, and rebuildFrame() uses it to find the same arrow in the next
// frame and give it the focus back. Changing how it is set would lose the keyboard user's place.
QToolButton* arrowButton(const QString& icon, const QString& tip, const QString& key, std::function<void()> onTap) {
  auto* button = new QToolButton;
  button->setObjectName(key);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setIcon(ZelkIcons::icon(icon, dashboardPalette().textSecondary, 18));
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(28, 28);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  QObject::connect(button, &QToolButton::clicked, button, std::move(onTap));
  return button;
}

// The hero at one size: backdrop, overlay, cover, text and controls, placed
// by hand so that the layers stack.
class HeroFrame final : public QWidget {
 public:
  // `previous` is the index the hero showed before this frame; the starfield
  // and the dots move from there over their durations (`motion` false: at
  // once).
  HeroFrame(const FrameContent& content, QSize size, std::optional<int> previous, bool motion,
            std::function<void(int)> onGo, std::function<void()> onAction) {
    setObjectName(QStringLiteral("dashboard-cinematic-hero"));
    setAccessibleName(content.eyebrow + QStringLiteral(": ") + content.title);
    const ZelkPalette& palette = dashboardPalette();
    // Both size classes are fixed for the life of the frame. CinematicProjectHero::resizeEvent
    // repeats these limits to decide when a new frame is due, so the numbers must change in both
    // places.
    m_compact = size.width() < 600;
    m_count = content.count;
    m_showCover = hasCover(content.project) && size.width() >= 720 && size.height() >= 220;
    const std::optional<QString> thumbnail = projectThumbnailFile(content.project);

    // Made first, so that it is the lowest layer. The same thumbnail serves both views: blurred
    // here when the book cover is shown, sharp when it is not.
    m_backdrop = new CoverImageView(thumbnail, {.blurSigma = m_showCover ? kBackdropBlurSigma : 0,
                                                .fallbackFile = kDefaultArtwork,
                                                .fallbackFill = palette.surfaceRaised},
                                    this);
    m_backdrop->setObjectName(content.project ? QStringLiteral("hero-backdrop-") + content.project->id()
                                              : QStringLiteral("hero-fallback"));
    // The scrim exists before the stars: without motion they settle, and ask
    // for a measure, inside their own constructor. It lies over them.
    m_scrim = new TextScrim(this);
    m_overlay = new HeroOverlay(content.index, previous, motion ? kStarfieldDriftMs : 0, [this] { measureSoon(); }, this);
    // A child made later is stacked above its siblings, so the overlay has to be put back below
    // the scrim.
    m_overlay->stackUnder(m_scrim);
    // The picture arrives after the frame is built, and the veil needed depends on its pixels.
    connect(m_backdrop, &CoverImageView::loaded, this, [this] { measureSoon(); });
    if (m_showCover) {
      m_cover = new CoverImageView(thumbnail, {.radius = 6, .fallbackFill = palette.surfaceRaised}, this);
      m_cover->setObjectName(QStringLiteral("hero-book-") + content.project->id());
      auto* shadow = new QGraphicsDropShadowEffect(m_cover);
      shadow->setColor(QColor(0, 0, 0, 153));
      shadow->setOffset(0, 12);
      shadow->setBlurRadius(24);
      m_cover->setGraphicsEffect(shadow);
    }

    // Created after the cover, and so stacked above it.
    m_text = new QWidget(this);
    m_text->setObjectName(QStringLiteral("dashboard-cinematic-hero-overlay"));
    auto* column = new QVBoxLayout(m_text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* eyebrow = dashboardText(content.eyebrow, 14, accentText(palette), true);
    eyebrow->setObjectName(QStringLiteral("dashboard-hero-eyebrow"));
    column->addWidget(eyebrow);
    // Pairs the label with the colour it is drawn in, for scrimOver() to measure. A label added to
    // the text needs its own entry here, or its contrast will not be taken into account.
    m_inks.push_back({eyebrow, accentText(palette)});
    column->addSpacing(10);
    auto* title = dashboardText(content.title, m_compact ? 27 : 36, palette.textPrimary, true);
    title->setObjectName(QStringLiteral("dashboard-hero-title"));
    column->addWidget(title);
    m_inks.push_back({title, palette.textPrimary});
    column->addSpacing(10);
    auto* description = dashboardText(content.description, 16, palette.textSecondary);
    description->setObjectName(QStringLiteral("dashboard-hero-description"));
    column->addWidget(description);
    m_inks.push_back({description, palette.textSecondary});
    column->addSpacing(20);
    // A disabled action, as while the projects load, passes an empty callback in place of
    // `onAction`.
    auto* button = new ZelkButton(content.actionLabel, content.actionEnabled ? onAction : std::function<void()>{},
                                  content.project ? QStringLiteral("dashboard_edit") : QStringLiteral("dashboard_add"));
    button->setObjectName(QStringLiteral("dashboard-hero-action"));
    column->addWidget(button, 0, Qt::AlignLeft);

    if (content.count >= 2) {
      m_slides = new QWidget(this);
      m_slides->setObjectName(QStringLiteral("dashboard-hero-slides"));
      auto* row = new QHBoxLayout(m_slides);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(0);
      const int index = content.index;
      const int count = content.count;
      // Adding `count` keeps the target from going below 0: from index 0 of 5 it asks for 4, and
      // from index 3 it asks for 7, which go() wraps to 2.
      row->addWidget(arrowButton(QStringLiteral("dashboard_chevron_left"), QStringLiteral("Previous project"),
                                 QStringLiteral("dashboard-hero-previous"),
                                 [onGo, index, count] { onGo(index + count - 1); }));
      for (int i = 0; i < count; ++i) {
        // The first frame has no predecessor, so the current dot counts as having been current
        // already and nothing animates.
        const bool wasCurrent = previous ? i == *previous : i == index;
        row->addWidget(new SlideDot(i, count, i == index, wasCurrent, motion ? kDotMs : 0, [onGo, i] { onGo(i); }), 0,
                       Qt::AlignVCenter);
      }
      row->addWidget(arrowButton(QStringLiteral("dashboard_chevron_right"), QStringLiteral("Next project"),
                                 QStringLiteral("dashboard-hero-next"), [onGo, index] { onGo(index + 1); }));
    }
    resize(size);
    // Called directly because Qt holds back the resize event of a widget that is still hidden.
    place();
  }

  bool compact() const { return m_compact; }
  bool showsCover() const { return m_showCover; }

  // The scrim is measured on a later turn, once the layers under the text
  // have settled for this turn: one measure for a burst of changes.
  void measureSoon() {
    // Cleared at once, even when a measure is already queued, so the scrim does not pass for up to
    // date in the meantime.
    m_scrim->setProperty("measured", false);
    if (m_measureQueued) return;
    m_measureQueued = true;
    QTimer::singleShot(0, this, [this] {
      // Reset before measuring, so a change reported during the measure can queue another one.
      m_measureQueued = false;
      measure();
    });
  }

  // The outgoing frame's backdrop and book cover fade out under this
  // frame's, which fade in over `ms`; the outgoing ones are then deleted.
  void crossFadeFrom(HeroFrame& outgoing, int ms) {
    // Takes the two views out of the outgoing frame, so that they do not go when it does. Its
    // place() relies on having a backdrop, so the outgoing frame is finished after this call;
    // rebuildFrame() retires it next.
    CoverImageView* oldBackdrop = std::exchange(outgoing.m_backdrop, nullptr);
    CoverImageView* oldCover = std::exchange(outgoing.m_cover, nullptr);
    for (CoverImageView* old : {oldBackdrop, oldCover}) {
      if (old == nullptr) continue;
      old->setParent(this);
      // Changing a widget's parent hides it, so it must be shown again.
      old->show();
    }
    // Reparented views land on top of the other children. The old backdrop belongs below the new
    // one, and the old cover below the new cover or, when there is none, below the text.
    if (oldBackdrop != nullptr) oldBackdrop->stackUnder(m_backdrop);
    if (oldCover != nullptr) oldCover->stackUnder(m_cover != nullptr ? m_cover : m_text);
    // The old frame's measuring handler is cut off before this frame connects its own.
    if (oldBackdrop != nullptr) disconnect(oldBackdrop, nullptr, &outgoing, nullptr);
    m_outgoingBackdrop = oldBackdrop;
    m_outgoingCover = oldCover;
    if (oldBackdrop != nullptr) connect(oldBackdrop, &CoverImageView::loaded, this, [this] { measureSoon(); });
    // Runs after both outgoing pointers are set, so that the old views take this frame's geometry
    // too.
    place();
    // Guarded pointers, because another slide change during the fade takes these views away from
    // this frame and they may be deleted before the animation ends.
    QPointer<CoverImageView> newBackdrop = m_backdrop;
    QPointer<CoverImageView> newCover = m_cover;
    QPointer<CoverImageView> fadingBackdrop = oldBackdrop;
    QPointer<CoverImageView> fadingCover = oldCover;
    animate(
        this, ms, QEasingCurve::Linear,
        [=](double t) {
          // At `t` 0.25 the new views stand at 0.25 and the old ones at 0.75.
          for (const auto& [view, opacity] : {std::pair{newBackdrop, t}, std::pair{newCover, t},
                                              std::pair{fadingBackdrop, 1 - t}, std::pair{fadingCover, 1 - t}}) {
            if (view) view->setOpacity(opacity);
          }
        },
        [this, fadingBackdrop, fadingCover] {
          retireWidget(fadingBackdrop.data());
          retireWidget(fadingCover.data());
          m_outgoingBackdrop = nullptr;
          m_outgoingCover = nullptr;
          // The old picture no longer counts, so the scrim may need less opacity than during the
          // fade.
          measureSoon();
        });
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  // Lays out the layers from the bottom up: text and controls hang from the lower edge, and the
  // text gives way to the cover. It runs on each resize and ends by asking for a measure, since
  // the text may now lie over other pixels.
  void place() {
    const int w = width();
    const int h = height();
    m_backdrop->setGeometry(rect());
    if (m_outgoingBackdrop != nullptr) m_outgoingBackdrop->setGeometry(rect());
    m_overlay->setGeometry(rect());
    // Leaves 24 pixels above and below, with the width at two thirds of the height. At 1000 by 420
    // the cover is 248 by 372 at x 712, and the text gets 1000 - 40 - 248 - 24 - 32 = 656, ending
    // 24 pixels short of it.
    const int coverHeight = std::max(0, h - 48);
    const int coverWidth = coverHeight * 2 / 3;
    for (QWidget* cover : {static_cast<QWidget*>(m_cover), static_cast<QWidget*>(m_outgoingCover)}) {
      if (cover != nullptr) cover->setGeometry(w - 40 - coverWidth, 24, coverWidth, coverHeight);
    }
    const int padding = m_compact ? 20 : 32;
    const int top = m_compact ? 16 : 24;
    // The larger space makes room for the slide controls, which sit 12 pixels above the lower
    // edge.
    const int bottom = m_count >= 2 ? 54 : (m_compact ? 18 : 28);
    // The upper bound is kept at 1 or more because std::clamp requires it not to be below the
    // lower one, even at a width of 0.
    int textWidth = m_compact ? std::clamp(w - 40, 1, std::max(1, w)) : std::clamp(w - 2 * padding, 1, 680);
    // Beside the cover, never under it: the cover art would show through.
    if (m_cover != nullptr) textWidth = std::clamp(w - 40 - coverWidth - kCoverGap - padding, 1, textWidth);
    // heightForWidth gives -1 when a layout's height does not depend on its width; the size hint
    // then serves.
    const int natural = m_text->heightForWidth(textWidth) > 0 ? m_text->heightForWidth(textWidth)
                                                              : m_text->sizeHint().height();
    const int textHeight = std::min(natural, std::max(0, h - top - bottom));
    // Anchored to the bottom: in a height of 420 with slide controls, text 200 high starts at 420
    // - 54 - 200 = 166. Longer text is held to the space left below the top margin.
    m_text->setGeometry(padding, h - bottom - textHeight, textWidth, textHeight);
    if (m_slides != nullptr) {
      const QSize hint = m_slides->sizeHint();
      m_slides->setGeometry(padding, h - 12 - hint.height(), hint.width(), hint.height());
    }
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 16, 16);
    // The mask also clips the children, which gives the pictures rounded corners without their
    // knowing of it.
    setMask(QRegion(clip.toFillPolygon().toPolygon()));
    measureSoon();
  }

  void measure() {
    double opacity = 0;
    // While backdrops cross-fade, each may lie under the text in full.
    for (CoverImageView* backdrop : {m_backdrop, m_outgoingBackdrop.data()}) {
      if (backdrop != nullptr) opacity = std::max(opacity, scrimOver(backdrop));
    }
    m_scrim->cover(m_text->geometry(), opacity);
  }

  // What the scrim must give for every line of text to read over `backdrop`
  // (drawn in full) under the gradient and the stars.
  double scrimOver(CoverImageView* backdrop) {
    // Cut to the frame, so that an image is made just for the part of the text that can be seen.
    // With nothing visible no veil is needed.
    const QRect block = m_text->geometry() & rect();
    if (block.isEmpty()) return 0;
    const QColor veil = dashboardPalette().background;
    QImage under(block.size(), QImage::Format_RGB32);
    // Starts from the veil colour, so places the backdrop does not paint still have a defined
    // colour.
    under.fill(veil);
    {
      // The inner scope ends the painter before the image is read below.
      QPainter painter(&under);
      // A fading backdrop is measured at full strength, so the veil does not have to follow the
      // fade; its shown opacity is restored straight after.
      const double shown = backdrop->opacity();
      backdrop->setOpacity(1.0);
      // The region's top left corner lands at the image's origin, so the image holds just the
      // pixels under the text block.
      backdrop->render(&painter, QPoint(), QRegion(block), QWidget::RenderFlags());
      backdrop->setOpacity(shown);
      // DrawChildren is needed because the stars are a child widget of the overlay.
      m_overlay->render(&painter, QPoint(), QRegion(block), QWidget::DrawChildren);
    }
    double opacity = 0;
    for (const auto& [label, ink] : m_inks) {
      const QRect line = QRect(label->mapTo(m_text, QPoint(0, 0)), label->size()) & QRect(QPoint(0, 0), block.size());
      if (line.isEmpty()) continue;
      // The most demanding label decides: needs of 0.2, 0.45 and 0.3 give 0.45 for the whole
      // block.
      opacity = std::max(opacity, scrimOpacityFor(under.copy(line), ink, veil, kTextOverPictureRatio));
    }
    return opacity;
  }

  bool m_compact = false;
  bool m_showCover = false;
  int m_count = 1;
  // Null once crossFadeFrom() on the next frame has taken the view over; the same goes for
  // m_cover, which is also null when no cover is shown.
  CoverImageView* m_backdrop = nullptr;
  HeroOverlay* m_overlay = nullptr;
  TextScrim* m_scrim = nullptr;
  std::vector<std::pair<QLabel*, QColor>> m_inks;
  bool m_measureQueued = false;
  CoverImageView* m_cover = nullptr;
  QPointer<CoverImageView> m_outgoingBackdrop;
  QPointer<CoverImageView> m_outgoingCover;
  QWidget* m_text = nullptr;
  QWidget* m_slides = nullptr;
};

// Reasons that show the user reached the control by key. They make the carousel hold still,
// whereas focus from a click does not.
bool focusReasonIsKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Focus changes caused by switching windows or opening a popup say nothing new about the user, so
// the remembered kind of focus survives them.
bool focusReasonKeeps(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Orders by last opening, newest first, and cuts the list to kMaxProjects. The sort is stable, so
// projects opened at the same moment keep their incoming order and do not swap places between
// refreshes.
std::vector<ProjectModel> featured(std::vector<ProjectModel> projects) {
  std::stable_sort(projects.begin(), projects.end(), [](const ProjectModel& a, const ProjectModel& b) {
    return a.lastOpenedAt().isAfter(b.lastOpenedAt());
  });
  if (projects.size() > static_cast<std::size_t>(CinematicProjectHero::kMaxProjects)) {
    projects.erase(projects.begin() + CinematicProjectHero::kMaxProjects, projects.end());
  }
  return projects;
}

}  // namespace

TimerSource* systemHeroTimerSource(Ref) { return &TimerSource::system(); }

CinematicProjectHero::CinematicProjectHero(ProviderContainer& providers, DashboardNavigation navigation,
                                           QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_navigation(std::move(navigation)) {
  // With no minimum and an ignored size hint, the surrounding layout alone sets the hero's size,
  // and a long title cannot push it larger.
  setMinimumSize(0, 0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Must come before the first refresh, because armTick() does nothing without a timer source.
  m_timers = providers.read(heroCarouselTimerSourceProvider);
  m_watcher->refreshNow();
}

// The timer source is not owned by the hero, so a pending tick has to be withdrawn from it.
CinematicProjectHero::~CinematicProjectHero() { cancelTimer(); }

void CinematicProjectHero::refresh() {
  const AsyncValue<std::vector<ProjectModel>> projects = m_watcher->watch(projectControllerProvider);
  // Watched so that a changed answer restarts (or stops) the carousel.
  m_watcher->watch(platformAnimationsDisabledProvider);
  // Loading and failure leave the list empty; rebuildFrame() then reads the provider's state again
  // to choose the right message.
  m_projects = projects.isData() && projects.hasValue() ? featured(*projects.valueOrNull())
                                                        : std::vector<ProjectModel>{};
  // Keeps the current position when the list still reaches that far and otherwise returns to the
  // first project. rebuildFrame() indexes the list with it, so this must come first.
  if (m_index >= count()) m_index = 0;
  restartTimer();
  rebuildFrame();
}

// Shows the project at `target`, wrapped into the list: with 5 projects, 5 becomes 0 and -1
// becomes 4. `restart` gives a slide the user chose its full period; the timer passes false
// because it has already armed the next tick.
void CinematicProjectHero::go(int target, bool restart) {
  // Also keeps the modulo below from dividing by zero.
  if (m_projects.empty()) return;
  m_index = ((target % count()) + count()) % count();
  rebuildFrame();
  if (restart) restartTimer();
}

void CinematicProjectHero::cancelTimer() {
  if (m_timer && m_timers != nullptr) m_timers->cancel(*m_timer);
  m_timer.reset();
}

// Cancels first, so that at most one tick is pending. A single project, or animations turned off,
// leaves the carousel standing still.
void CinematicProjectHero::restartTimer() {
  cancelTimer();
  if (count() > 1 && !animationsDisabled(m_watcher->container().read(platformAnimationsDisabledProvider))) armTick();
}

void CinematicProjectHero::armTick() {
  if (m_timers == nullptr) return;
  // The callback is held by the timer source and might run after the hero is gone, hence the
  // guarded pointer.
  QPointer<CinematicProjectHero> self(this);
  m_timer = m_timers->startSingleShot(kAdvancePeriod, [self] {
    if (!self) return;
    // This handle has fired and is spent; it is dropped before armTick() stores the new one.
    self->m_timer.reset();
    // The period keeps running while held; only the step is skipped.
    self->armTick();
    if (!self->held()) self->go(self->m_index + 1, false);
  });
}

bool CinematicProjectHero::held() const {
  // A button pressed over the hero keeps it hovered until released, though
  // the pointer is dragged off: Qt sends the leave after the release.
  if (m_hovered) return true;
  // The remembered keyboard focus is not enough by itself: the window's focus widget must also lie
  // within the hero at this moment.
  if (!m_keyboardFocus) return false;
  const QWidget* focused = window()->focusWidget();
  return focused != nullptr && isAncestorOf(focused);
}

void CinematicProjectHero::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  m_hovered = true;
}

void CinematicProjectHero::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_hovered = false;
}

// Sees the events of the frame and its descendants, on which rebuildFrame() installs it, and
// passes them on unchanged. Tabbing from one hero button to the next clears m_keyboardFocus on the
// way out and sets it again on the way in.
bool CinematicProjectHero::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // The window hands focus to its first button when it is activated, and a
    // click leaves it on the button clicked: neither is the user at the hero.
    // Focus kept while the window is away stays what it was.
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (!focusReasonKeeps(reason)) m_keyboardFocus = focusReasonIsKeyboard(reason);
      break;
    }
    case QEvent::FocusOut:
      if (!focusReasonKeeps(static_cast<QFocusEvent*>(event)->reason())) m_keyboardFocus = false;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CinematicProjectHero::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_frame == nullptr) return;
  const bool compact = width() < 600;
  const auto* frame = static_cast<HeroFrame*>(m_frame);
  const bool wouldShowCover = count() > 0 && hasCover(&m_projects[static_cast<std::size_t>(m_index)]) &&
                              width() >= 720 && height() >= 220;
  // A new frame is built only when a size class is crossed, as when a hero with a cover shrinks
  // from 800 to 700 wide. Otherwise the present frame just lays itself out again, which keeps its
  // running animations.
  if (frame->compact() != compact || frame->showsCover() != wouldShowCover) {
    rebuildFrame();
  } else {
    m_frame->setGeometry(rect());
  }
}

// Replaces the whole frame with one for the present state. The order matters: note the old focus,
// build and show the new frame, hand over focus, cross-fade, and only then retire the old frame,
// whose views the fade takes over.
void CinematicProjectHero::rebuildFrame() {
  const AsyncValue<std::vector<ProjectModel>> projects = m_watcher->container().read(projectControllerProvider);
  FrameContent content;
  if (projects.isLoading()) {
    content = fixedFrame(QStringLiteral("Loading your next chapter"), QStringLiteral("Your projects are being prepared."),
                         QStringLiteral("Loading projects"), std::nullopt, false);
  } else if (projects.isError()) {
    content = fixedFrame(QStringLiteral("Your projects could not be loaded"),
                         QStringLiteral("Open Projects to retry loading your writing library."),
                         QStringLiteral("Open Projects"), QStringLiteral("/projects"), true);
  } else if (m_projects.empty()) {
    // Checked before the carousel branch, which indexes into the list.
    content = fixedFrame(QStringLiteral("A place for your next chapter"),
                         QStringLiteral("Start a novel and keep its characters, scenes, and world in one focused desk."),
                         QStringLiteral("Create your first project"), QStringLiteral("/projects/create"), true);
  } else {
    content = carouselFrame(m_projects[static_cast<std::size_t>(m_index)], m_index, count());
  }
  const std::optional<QString> route = content.route;
  const std::optional<QString> projectId =
      content.project ? std::optional<QString>(content.project->id()) : std::nullopt;
  const DashboardNavigation navigation = m_navigation;
  // Captures copies of the route and id rather than the content, whose project pointer does not
  // outlive a refresh.
  auto onAction = [navigation, route, projectId] {
    if (route) {
      navigation.goTo(*route);
    } else if (projectId) {
      navigation.goTo(studioLocation(*projectId));
    }
  };
  QPointer<CinematicProjectHero> self(this);
  // Queued because go() replaces the frame that holds the clicked control; running it at once
  // would do so in the middle of that control's own event. The hero is checked on the click and
  // again when the queued call runs.
  auto onGo = [self](int target) {
    if (self) QMetaObject::invokeMethod(self, [self, target] { if (self) self->go(target); }, Qt::QueuedConnection);
  };
  const bool motion = !animationsDisabled(m_watcher->container().read(platformAnimationsDisabledProvider));
  const QString key = projectId.value_or(QStringLiteral("hero-fallback"));
  auto* previous = static_cast<HeroFrame*>(m_frame);
  // A keyboard user stepping with the arrows stays on the arrow.
  const QWidget* focused = window()->focusWidget();
  const QString focusKey =
      previous != nullptr && focused != nullptr && previous->isAncestorOf(focused) ? focused->objectName() : QString();
  // Read before the swap moves the focus, since the event filter changes m_keyboardFocus as that
  // happens.
  const bool keyboardFocus = m_keyboardFocus;
  auto* frame = new HeroFrame(content, size(), previous != nullptr ? std::optional<int>(m_shownIndex) : std::nullopt,
                              motion, onGo, onAction);
  m_frame = frame;
  m_frame->setParent(this);
  m_frame->setGeometry(rect());
  // Where focus inside the frame came from decides whether it holds.
  frame->installEventFilter(this);
  // Installed once the frame has its children, and before focus is handed over, so that the filter
  // sees the new control's FocusIn.
  for (QWidget* part : frame->findChildren<QWidget*>()) part->installEventFilter(this);
  m_frame->show();
  if (!focusKey.isEmpty()) {
    if (auto* again = frame->findChild<QWidget*>(focusKey); again != nullptr && again->focusPolicy() != Qt::NoFocus) {
      // The reason carries the kind of focus across: the Tab reason makes the filter set
      // m_keyboardFocus again, and the other leaves it cleared.
      again->setFocus(keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
  }
  // Rebuilding for the same project, as after a resize, swaps frames without a fade. The
  // comparison needs the old key, so the shown key and index are updated afterwards.
  if (previous != nullptr && key != m_shownKey) frame->crossFadeFrom(*previous, motion ? kCrossFadeMs : 0);
  m_shownKey = key;
  m_shownIndex = content.index;
  // A resize may come from inside the old frame's own show.
  retireWidget(previous);
}

}  // namespace zelk
