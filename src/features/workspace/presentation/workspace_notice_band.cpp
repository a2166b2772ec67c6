#include "features/workspace/presentation/workspace_notice_band.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

WorkspaceNoticeBand::WorkspaceNoticeBand(QWidget* parent)
    : QScrollArea(parent), m_column(new QWidget), m_notices(new QVBoxLayout(m_column)) {
  setObjectName(QStringLiteral("workspace-notice-band"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_notices->setContentsMargins(0, 0, 0, 0);
  m_notices->setSpacing(0);
  m_column->setAutoFillBackground(false);
  setWidget(m_column);
  viewport()->setAutoFillBackground(false);
  m_column->installEventFilter(this);
  if (parent != nullptr) parent->installEventFilter(this);
  hide();
}

void WorkspaceNoticeBand::addNotice(QWidget* notice) {
  m_notices->addWidget(notice);
  m_shown << notice;
  notice->installEventFilter(this);
  fit();
}

bool WorkspaceNoticeBand::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      if (watched != parentWidget()) fit();
      break;
    case QEvent::LayoutRequest:
      if (watched == m_column) fit();
      break;
    case QEvent::Resize:
      if (watched == parentWidget()) fit();
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

void WorkspaceNoticeBand::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // Not from inside the resize: a height set here resizes the band while
  // the scroll area still lays out its viewport for the old size, which
  // leaves the notices stretched over the old height, the text sunk below
  // a gap and cut off by the band.
  if (m_fitQueued) return;
  m_fitQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_fitQueued = false;
        fit();
      },
      Qt::QueuedConnection);
}

// The band is as tall as its notices at its width, up to its share of the
// window; past it, it scrolls.
void WorkspaceNoticeBand::fit() {
  const bool any = std::any_of(m_shown.begin(), m_shown.end(), [](QWidget* notice) { return !notice->isHidden(); });
  if (!any) {
    hide();
    return;
  }
  // Hidden, the band has not been laid out yet: its width is the one its
  // parent's layout will give it, the whole width.
  QWidget* parent = parentWidget();
  const int width = isVisible() || parent == nullptr
                        ? viewport()->width()
                        : (parent->layout() != nullptr ? parent->layout()->contentsRect().width() : parent->contentsRect().width());
  const int wanted = m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
  // Of the window: the pane below the window's bars is what the notices
  // and the work share, and the window is what the user sized.
  int bound = wanted;
  if (QWidget* frame = window(); frame != this && frame->height() > 0) {
    bound = static_cast<int>(frame->height() * kShareOfHeight);
  }
  const int height = std::max(0, std::min(wanted, bound));
  if (maximumHeight() != height || minimumHeight() != height) setFixedHeight(height);
  show();
  // The column as tall as its notices at the viewport's width: the scroll
  // area keeps a height it gave the column for an earlier width, which
  // stretches the notices, their text sunk below a gap.
  if (const int shownWidth = viewport()->width(); shownWidth > 0 && m_column->hasHeightForWidth()) {
    const QSize column(shownWidth, std::max(viewport()->height(), m_column->heightForWidth(shownWidth)));
    if (m_column->size() != column) m_column->resize(column);
  }
}

void paintAsWarningNotice(QWidget* notice) {
  const auto paint = [notice] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const ZelkTint tint = tintOf(palette, palette.warning, 0.12);
    const QString name = QLatin1Char('#') + notice->objectName();
    const QString frame = QStringLiteral("%1 { border: 1px solid %2; border-radius: 6px; background: %3; }")
                              .arg(name, palette.warning.name(), tint.fill.name(QColor::HexArgb));
    notice->setStyleSheet(frame + QStringLiteral("%1 QLabel { color: %2; }").arg(name, tint.text.name()));
  };
  paint();
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, notice, paint);
}

}  // namespace zelk
