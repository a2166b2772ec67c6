/*
 * Builds and paints a board of cards and turns drags and Alt+arrow keys into reorder calls. With a
 * reorder action, each card sits in a slot that knows its index and watches the card's mouse
 * events; a drag carries the board's tag and that index, and the slot it lands on reads them back
 * through the board. Nothing here moves a card: the slot only reports the two indexes, and the
 * caller answers with a new board. A pointer shared by the slots of all boards holds a dropped
 * move back until the drag has ended.
 */
#include "features/worldbuilding/presentation/world_board.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kBoxRadius = 10;
constexpr int kBoardRadius = 12;
constexpr int kIconSize = 18;
constexpr double kSelectedFill = 0.14;
constexpr double kDraggedCardOpacity = 0.35;
constexpr double kDragImageOpacity = 0.85;

// While a card drag of this process runs, a drop parks its move here: the
// move runs once the drag has returned, so a rebuild it causes never pulls
// the dragged slot from under the running drag.
std::function<void()>* g_afterDrop = nullptr;

// Handed on as a function from palette to colour, not as a colour; WorldBoardCard chooses between
// this one and secondaryText.
QColor accentOf(const ZelkPalette& p) { return p.accent; }
QColor accentTextOf(const ZelkPalette& p) { return accentText(p); }

// The plus icon and label shared by the empty board's first slot and the add card at the end of
// the flow.
QWidget* plusRow(const QString& label, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new ZelkIconView(QStringLiteral("add"), kIconSize, accentTextOf, row));
  layout->addWidget(new ThemedLabel(label, 13, QFont::DemiBold, accentTextOf, row), 1);
  return row;
}

// Draws a 2-wide accent frame over the card a dragged card hovers on.
class DropFrame final : public QWidget {
 public:
  explicit DropFrame(QWidget* parent) : QWidget(parent) {
    // The frame lies over the whole card, so without this it would take the mouse from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, as a child widget otherwise appears together with its parent.
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ZelkThemeContext::palette().accent, 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole stroke inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kBoxRadius, kBoxRadius);
  }
};

// A card that can be moved: Alt+arrow keys while the focus is inside, or a
// drag onto another slot of the same board.
class ReorderSlot final : public QWidget {
 public:
  ReorderSlot(WorldBoard* board, int index, int count, std::function<void(int, int)> onReorder,
              WorldBoardCard* card)
      : QWidget(board),
        m_board(board),
        m_index(index),
        m_count(count),
        m_onReorder(std::move(onReorder)),
        m_card(card),
        m_frame(nullptr) {
    setAccessibleDescription(WorldBoard::kReorderHint);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    card->setCursor(Qt::OpenHandCursor);
    // The card gets its mouse events first; the filter lets the slot see them and start a drag
    // without the card knowing of reordering.
    card->installEventFilter(this);
    m_frame = new DropFrame(this);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Some platforms report arrow keys with the keypad modifier, which would make the comparison
    // with Alt alone fail.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (held == Qt::AltModifier) {
      if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = -1;
      if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
    }
    if (step == 0) {
      QWidget::keyPressEvent(event);
      return;
    }
    // Accepted even at the ends of the board, so the key does not travel on to a parent. With 3
    // cards, Alt+Right on index 1 calls onReorder(1, 2); on index 2 the target is 3 and nothing
    // moves.
    event->accept();
    const int target = m_index + step;
    if (target >= 0 && target < m_count) m_onReorder(m_index, target);
  }

  // Returns false for nearly everything, so the card still handles its own presses and taps. Only
  // the move that starts a drag is swallowed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_card) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) m_pressAt = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Small movements stay a tap. With a start distance of 10, a press at (20, 20) and a move to
      // (26, 25) give 6 + 5 = 11 and begin a drag.
      if (m_pressAt && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint grabbedAt = *m_pressAt;
        // Cleared before the drag, as the slot may be gone when startDrag returns; no member is
        // touched after that call.
        m_pressAt.reset();
        startDrag(grabbedAt);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      m_pressAt.reset();
    }
    return false;
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    // A card from another board, or this slot's own card, is left unaccepted and gets no frame.
    if (!accepts(event->mimeData())) return;
    event->acceptProposedAction();
    m_frame->setGeometry(rect());
    m_frame->raise();
    m_frame->show();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (accepts(event->mimeData())) event->acceptProposedAction();
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { m_frame->hide(); }
  void dropEvent(QDropEvent* event) override {
    m_frame->hide();
    const std::optional<int> from = droppedIndex(event->mimeData());
    if (!from || *from == m_index) return;
    event->acceptProposedAction();
    // Copies the callback and both indexes, so the move can run after this slot is deleted. Card 0
    // dropped on slot 2 becomes onReorder(0, 2).
    std::function<void()> move = [onReorder = m_onReorder, from = *from, to = m_index] { onReorder(from, to); };
    // Set only while a startDrag is inside exec; with no such drag running, the move has nothing
    // to wait for.
    if (g_afterDrop != nullptr) {
      *g_afterDrop = std::move(move);
    } else {
      move();
    }
  }

 private:
  std::optional<int> droppedIndex(const QMimeData* data) const {
    if (data == nullptr || !data->hasFormat(WorldBoard::kCardMimeType)) return std::nullopt;
    return m_board->draggedIndex(data->data(WorldBoard::kCardMimeType));
  }
  bool accepts(const QMimeData* data) const {
    const std::optional<int> from = droppedIndex(data);
    return from && *from != m_index;
  }

  void startDrag(QPoint grabbedAt) {
    // Taken before the card is dimmed, so the drag image shows its normal face.
    const QPixmap face = m_card->grab();
    QPixmap image(face.size());
    // A grabbed pixmap counts device pixels: a card 240 wide on a screen of ratio 2 gives 480.
    // With the same ratio on the copy, the face fills it exactly.
    image.setDevicePixelRatio(face.devicePixelRatio());
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setOpacity(kDragImageOpacity);
      painter.drawPixmap(0, 0, face);
    }
    auto* data = new QMimeData;
    data->setData(WorldBoard::kCardMimeType, m_board->dragPayload(m_index));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(grabbedAt);
    auto* dimmed = new QGraphicsOpacityEffect(m_card);
    dimmed->setOpacity(kDraggedCardOpacity);
    m_card->setGraphicsEffect(dimmed);
    // exec runs an event loop of its own in which the board may be rebuilt and the card deleted;
    // the guarded pointer then turns null. From exec on, only locals and the global are used.
    const QPointer<WorldBoardCard> card = m_card;
    std::function<void()> afterDrop;
    g_afterDrop = &afterDrop;
    drag->exec(Qt::MoveAction);
    // Cleared before the parked move runs, since it points at a local of this call. The dimming is
    // also taken off first, because the move may replace the card.
    g_afterDrop = nullptr;
    if (card) card->setGraphicsEffect(nullptr);
    if (afterDrop) afterDrop();
  }

  // The board that writes and reads the payload. It is not the slot's parent for long, as the slot
  // is moved into the flow widget.
  WorldBoard* m_board;
  int m_index;
  int m_count;
  std::function<void(int, int)> m_onReorder;
  WorldBoardCard* m_card;
  DropFrame* m_frame;
  // Where the left button went down, in the card's coordinates; empty after a release or once a
  // drag has begun.
  std::optional<QPoint> m_pressAt;
};

}  // namespace

WorldBoardBox::WorldBoardBox(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
  // Without a tap action the box takes no focus and shows no hand; WorldBoardCard turns focus back
  // on for itself.
  if (m_onTap) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void WorldBoardBox::setSelected(bool selected) {
  m_selected = selected;
  update();
}

void WorldBoardBox::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(m_selected ? palette.accent : palette.border, 1));
  painter.setBrush(m_selected ? withAlpha(palette.accent, kSelectedFill) : palette.surface);
  painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
  if (hasFocus()) {
    painter.setPen(QPen(palette.accentBright, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-wide ring inset by 1.5 covers 0.5 to 2.5 from the edge; the radius shrinks by 1 to
    // follow the box's corner.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kBoxRadius - 1, kBoxRadius - 1);
  }
}

void WorldBoardBox::mousePressEvent(QMouseEvent* event) {
  m_pressed = m_onTap && event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void WorldBoardBox::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs press and release of the left button on the same box; letting go outside cancels
  // it.
  const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Reset before the callback, which may lead to a new board in place of this one. Nothing of the
  // box is used after m_onTap.
  m_pressed = false;
  if (tapped) {
    m_onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void WorldBoardBox::keyPressEvent(QKeyEvent* event) {
  // The Enter key of the number pad carries the keypad modifier and must still count as plain.
  // Other combinations go to the base class, which ignores them, so Alt+arrow climbs to the
  // ReorderSlot around a card.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (m_onTap && plain &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    m_onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

WorldBoardCard::WorldBoardCard(QString key, QString title, QString subtitle, bool selected,
                               std::function<void()> onTap, QString icon, QWidget* parent)
    : WorldBoardBox(std::move(onTap), parent), m_key(std::move(key)), m_title(std::move(title)) {
  setObjectName(QStringLiteral("world-board-card-") + m_key);
  setSelected(selected);
  // Set even without a tap action, because Alt+arrow reordering needs the focus inside the slot.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(10);
  // The icon's colour function is picked once from the argument; a later setSelected changes only
  // the box.
  layout->addWidget(new ZelkIconView(icon, 20, selected ? accentOf : secondaryText, this), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ThemedLabel(m_title, 14, QFont::DemiBold, primaryText, this);
  name->setElided(true);
  texts->addWidget(name);
  if (!subtitle.isEmpty()) {
    auto* sub = new ThemedLabel(subtitle, 12, QFont::Normal, mutedText, this);
    sub->setElided(true);
    texts->addWidget(sub);
  }
  layout->addLayout(texts, 1);
}

// Takes one of three forms: a single first slot when there are no children, a plain column when
// some child is not a card, or the wrapping flow. Only the flow has reordering and the add card.
WorldBoard::WorldBoard(WorldBoardOptions options, std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
  setObjectName(QStringLiteral("world-board-") + m_options.title);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 16);
  layout->setSpacing(12);
  layout->addWidget(new ThemedLabel(m_options.title, 15, QFont::DemiBold, primaryText, this));

  if (children.empty()) {
    auto* empty = new WorldBoardBox(m_options.onAdd, this);
    empty->setObjectName(QStringLiteral("world-board-first-slot-") + m_options.title);
    empty->setFixedWidth(kSlotWidth);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    // The plus row needs both an action and a label; with the action alone the box is still
    // tappable but shows just the message.
    if (m_options.onAdd && m_options.addLabel) column->addWidget(plusRow(*m_options.addLabel, empty));
    auto* message = new ThemedLabel(m_options.emptyMessage, 12, QFont::Normal, mutedText, empty);
    message->setWordWrap(true);
    column->addWidget(message);
    // Aligned left, the box gets its size hint, which knows nothing of the
    // wrapped message's height at this width.
    empty->setMinimumHeight(column->totalHeightForWidth(kSlotWidth));
    layout->addWidget(empty, 0, Qt::AlignLeft);
    return;
  }

  const bool allCards = std::all_of(children.begin(), children.end(),
                                    [](QWidget* child) { return qobject_cast<WorldBoardCard*>(child) != nullptr; });
  if (!allCards) {
    for (QWidget* child : children) layout->addWidget(child);
    return;
  }

  auto* flow = new QWidget(this);
  auto* wrap = new WrapLayout(kSpacing, kSpacing, flow);
  wrap->setContentsMargins(0, 0, 0, 0);
  const int count = int(children.size());
  for (int i = 0; i < count; ++i) {
    // The unchecked cast rests on the allCards test above.
    auto* card = static_cast<WorldBoardCard*>(children[std::size_t(i)]);
    QWidget* slot = card;
    // Without a reorder action the card itself serves as the slot.
    if (m_options.onReorder) slot = new ReorderSlot(this, i, count, m_options.onReorder, card);
    slot->setParent(flow);
    slot->setFixedWidth(kSlotWidth);
    if (!card->key().isEmpty()) slot->setObjectName(QStringLiteral("world-board-slot-") + card->key());
    wrap->addWidget(slot);
  }
  if (m_options.onAdd) {
    auto* add = new WorldBoardBox(m_options.onAdd, flow);
    add->setObjectName(QStringLiteral("world-board-add-") + m_options.title);
    add->setFixedWidth(kSlotWidth);
    auto* row = new QVBoxLayout(add);
    row->setContentsMargins(12, 10, 12, 10);
    row->addStretch(1);
    row->addWidget(plusRow(QStringLiteral("Add"), add));
    row->addStretch(1);
    wrap->addWidget(add);
  }
  layout->addWidget(flow);
}

// Joins the board's address and the index with a colon, so index 2 gives "<address>:2". The
// address is only compared, not turned back into a pointer.
QByteArray WorldBoard::dragPayload(int index) const {
  return QByteArray::number(quintptr(this)) + ':' + QByteArray::number(index);
}

// Gives nothing for a payload with another board's address, a part too few or too many, or an
// index that is no number.
std::optional<int> WorldBoard::draggedIndex(const QByteArray& payload) const {
  const QList<QByteArray> parts = payload.split(':');
  if (parts.size() != 2 || parts[0] != QByteArray::number(quintptr(this))) return std::nullopt;
  bool ok = false;
  const int index = parts[1].toInt(&ok);
  return ok ? std::optional(index) : std::nullopt;
}

void WorldBoard::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoardRadius, kBoardRadius);
}

}  // namespace zelk
