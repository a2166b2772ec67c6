#include "features/story/presentation/lore_link_menu.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "shared/widgets/themed_label.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

// One tappable line of the menu; `highlighted` paints the line's background.
class MenuLine final : public QWidget {
 public:
  MenuLine(std::function<void()> tap, std::function<void(bool inside)> hover, bool highlighted)
      : m_tap(std::move(tap)), m_hover(std::move(hover)), m_highlighted(highlighted) {
    setCursor(Qt::PointingHandCursor);
    setProperty("highlighted", highlighted);
  }
  void setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    setProperty("highlighted", highlighted);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_highlighted) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ZelkThemeContext::palette().secondary, 0.28));
    painter.drawRoundedRect(rect(), 6, 6);
  }
  void enterEvent(QEnterEvent*) override {
    if (m_hover) m_hover(true);
  }
  void leaveEvent(QEvent*) override {
    if (m_hover) m_hover(false);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap) m_tap();
  }

 private:
  std::function<void()> m_tap;
  std::function<void(bool)> m_hover;
  bool m_highlighted;
};

ThemedLabel* small(const QString& text) {
  auto* label = new ThemedLabel(text, 11, QFont::Normal, [](const ZelkPalette& p) { return p.textMuted; });
  label->setWordWrap(true);
  return label;
}

void clear(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->setObjectName(QString());
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
}

}  // namespace

LoreLinkMenu::LoreLinkMenu(QWidget* anchor) : QFrame(anchor->window()), m_anchor(anchor) {
  setObjectName(QStringLiteral("lore-link-menu"));
  setFixedWidth(kWidth);
  setFocusPolicy(Qt::NoFocus);
  const auto restyle = [this] {
    const ZelkPalette& p = ZelkThemeContext::palette();
    setStyleSheet(QStringLiteral("#lore-link-menu { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(p.surfaceRaised.name(), p.borderStrong.name()));
  };
  restyle();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, restyle);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(6, 6, 6, 6);
  m_column->setSpacing(4);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("lore-link-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  m_listHost = new QWidget;
  m_listHost->setAutoFillBackground(false);
  m_list = new QVBoxLayout(m_listHost);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(0);
  scroll->setWidget(m_listHost);
  m_listScroll = scroll;
  m_column->addWidget(scroll);
  auto* tail = new QWidget;
  m_tail = new QVBoxLayout(tail);
  m_tail->setContentsMargins(4, 0, 4, 2);
  m_tail->setSpacing(4);
  m_column->addWidget(tail);
  hide();
  anchor->installEventFilter(this);
  anchor->window()->installEventFilter(this);
  // The caret moves with the editor's text column too.
  if (auto* editor = qobject_cast<QAbstractScrollArea*>(anchor)) editor->viewport()->installEventFilter(this);
}

LoreLinkMenu::~LoreLinkMenu() {
  if (m_filtering) qApp->removeEventFilter(this);
}

void LoreLinkMenu::present(const View& view) {
  rebuild(view);
  if (!m_filtering) {
    qApp->installEventFilter(this);
    m_filtering = true;
  }
  m_shown = true;
  place();
  raise();
}

void LoreLinkMenu::dismiss() {
  if (m_filtering) {
    qApp->removeEventFilter(this);
    m_filtering = false;
  }
  m_shown = false;
  hide();
}

void LoreLinkMenu::rebuild(const View& view) {
  clear(m_tail);
  const int count = static_cast<int>(view.suggestions.size());
  // The same lines only move their highlight: a line rebuilt under the
  // pointer would report the pointer entering again.
  if (view.suggestions == m_suggestions) {
    for (int i = 0; i < m_list->count(); ++i) {
      if (auto* line = dynamic_cast<MenuLine*>(m_list->itemAt(i)->widget())) line->setHighlighted(view.highlight == i);
    }
  } else {
    m_suggestions = view.suggestions;
    clear(m_list);
  }
  for (int i = m_list->count(); i < count; ++i) {
    const LoreEntityRef& entity = view.suggestions[static_cast<std::size_t>(i)];
    auto* line = new MenuLine(
        [this, i] {
          if (onPick) onPick(i);
        },
        [this, i](bool inside) {
          if (onHover) onHover(inside ? std::optional<int>(i) : std::nullopt);
        },
        view.highlight == i);
    line->setObjectName(QStringLiteral("lore-suggestion-") + QString::number(i));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(8, 6, 8, 6);
    auto* name = new ThemedLabel(entity.name, 13, QFont::Medium, [](const ZelkPalette& p) { return p.textPrimary; });
    name->setElided(true);
    row->addWidget(name, 1);
    row->addWidget(small(entity.kind), 0, Qt::AlignVCenter);
    m_list->addWidget(line);
  }
  m_listScroll->setVisible(count > 0);
  if (count > 0) {
    m_listHost->adjustSize();
    m_listScroll->setFixedHeight(std::min(kListMaxHeight, m_listHost->sizeHint().height()));
  }
  if (view.highlight && *view.highlight < count) {
    const LoreEntityRef& shown = view.suggestions[static_cast<std::size_t>(*view.highlight)];
    auto* about = new ClampedText(shown.summary.isEmpty() ? shown.kind : shown.summary, 11, 1.3, 2,
                                  [](const ZelkPalette& p) { return p.textMuted; });
    about->setObjectName(QStringLiteral("lore-menu-summary"));
    m_tail->addWidget(about);
  }
  if (view.exactMatch) {
    auto* exact = small(view.exactMatch->name + QStringLiteral(" sudah ada di lore — pilih untuk menautkan."));
    exact->setObjectName(QStringLiteral("lore-menu-exact"));
    m_tail->addWidget(exact);
  } else if (view.createName) {
    auto* line = new MenuLine(
        [this] {
          if (onCreate) onCreate();
        },
        {}, false);
    line->setObjectName(QStringLiteral("lore-menu-create"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 4, 4, 4);
    auto* text = new ThemedLabel(QStringLiteral("+  Buat entitas \"") + *view.createName + QLatin1Char('"'), 12,
                                 QFont::Medium, [](const ZelkPalette& p) { return p.accentBright; });
    text->setObjectName(QStringLiteral("lore-menu-create-text"));
    row->addWidget(text, 1);
    m_tail->addWidget(line);
  }
  m_tail->parentWidget()->setVisible(m_tail->count() > 0);
  adjustSize();
}

void LoreLinkMenu::place() {
  if (!m_anchor || !m_anchor->isVisible()) {
    hide();
    return;
  }
  adjustSize();
  // Under the caret's line, where the writer looks; above it when the
  // window has no room below. An anchor without a caret gets its corner.
  QRect line(0, m_anchor->height(), 0, 0);
  if (auto* editor = qobject_cast<QPlainTextEdit*>(m_anchor.data())) {
    line = editor->cursorRect().translated(editor->viewport()->mapTo(m_anchor, QPoint(0, 0)));
  } else if (auto* rich = qobject_cast<QTextEdit*>(m_anchor.data())) {
    line = rich->cursorRect().translated(rich->viewport()->mapTo(m_anchor, QPoint(0, 0)));
  }
  const QRect caret(m_anchor->mapTo(window(), line.topLeft()), line.size());
  int y = caret.bottom() + 1 + kCaretGap;
  if (y + height() > window()->height() - kCaretGap) y = caret.top() - kCaretGap - height();
  const int x = std::min(caret.left(), window()->width() - width() - kCaretGap);
  move(std::max(0, x), std::max(0, y));
  show();
  raise();
}

bool LoreLinkMenu::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && m_shown) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    std::optional<Key> action;
    switch (key->key()) {
      case Qt::Key_Up: action = Key::up; break;
      case Qt::Key_Down: action = Key::down; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: action = Key::accept; break;
      case Qt::Key_Escape: action = Key::close; break;
      default: break;
    }
    if (!action) return false;
    if (onKey) onKey(*action);
    return true;
  }
  const auto* editor = qobject_cast<QAbstractScrollArea*>(m_anchor.data());
  const bool column = editor != nullptr && watched == editor->viewport();
  if (m_shown && (watched == m_anchor || watched == window() || column) &&
      (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
    place();
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace zelk
