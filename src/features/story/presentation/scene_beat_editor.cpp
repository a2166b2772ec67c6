/*
 * Shows a scene's beats as a column of cards and turns a vertical drag or a click on a delete
 * button into a callback. A card knows its index and keeps its own drag state; on release it asks
 * the editor where the drop lands and has the editor move the entry. The editor then reports a
 * reordered copy and leaves its own items and cards as they were, so a new order appears once the
 * owner builds another editor from it. Items and cards share one index order, which the drag
 * arithmetic relies on.
 */
#include "features/story/presentation/scene_beat_editor.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

// One entry: painted on the raised surface; pressing and dragging it
// vertically moves it in the list.
class SceneBeatCard final : public QWidget {
 public:
  SceneBeatCard(SceneBeatEditor& editor, int index, const SceneBeatEditorItem& item)
      : QWidget(&editor), m_editor(editor), m_index(index) {
    setObjectName(QStringLiteral("beat-card-") + item.id);
    setAccessibleName(item.content);
    setCursor(Qt::OpenHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(14);
    auto* start = new ThemedLabel(SceneBeatEditor::startText(item.startSecond), 14, QFont::DemiBold, brightAccentText);
    start->setObjectName(QStringLiteral("beat-start"));
    QFont digits = start->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    start->setFont(digits);
    start->setMinimumWidth(48);
    row->addWidget(start, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new ThemedLabel(item.content, 14, QFont::Normal, primaryText);
    title->setObjectName(QStringLiteral("beat-content"));
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* subtitle = new ThemedLabel(SceneBeatEditor::subtitleText(item), 11, QFont::Normal, mutedText);
    subtitle->setObjectName(QStringLiteral("beat-subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("beat-delete-") + item.id);
    remove->setToolTip(QStringLiteral("Delete beat"));
    remove->setAccessibleName(QStringLiteral("Delete beat"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::ArrowCursor);
    // The icon is made in one fixed colour, so a theme change has to make it again. With the
    // button as the connection's context, the connection ends with the button.
    const auto paintIcon = [remove] {
      remove->setIcon(ZelkIcons::icon(ZelkIcons::kDeleteOutline, ZelkThemeContext::palette().textSecondary, 18));
    };
    paintIcon();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, remove, paintIcon);
    // Captures a copy of the item, because the constructor's reference need not outlive the
    // constructor.
    connect(remove, &QToolButton::clicked, this, [this, item] {
      if (m_editor.m_onDelete) m_editor.m_onDelete(item);
    });
    row->addWidget(remove, 0, Qt::AlignTop);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the one-pixel outline falls inside the widget instead of being
    // clipped at its edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, m_dragging ? withAlpha(palette.accent, 0.18) : palette.surfaceRaised);
    painter.setPen(m_dragging ? palette.accent : palette.border);
    painter.drawPath(path);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) m_pressY = event->scenePosition().y();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Travel below the platform's drag distance still counts as a click, so a small slip moves
    // nothing. Once a drag has begun, further moves need no work, since the target is worked out
    // at release.
    if (!m_pressY || m_dragging) return;
    if (std::abs(event->scenePosition().y() - *m_pressY) >= QApplication::startDragDistance()) {
      m_dragging = true;
      setCursor(Qt::ClosedHandCursor);
      update();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool dragged = m_dragging;
    // The drag state is cleared before the move is reported, and the report comes last, so nothing
    // here touches the card after the owner's callback has run.
    m_pressY.reset();
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    update();
    if (!dragged) return;
    // The event is in card coordinates, while finalIndexAt compares against card geometry, which
    // is relative to the editor.
    const int y = mapTo(&m_editor, event->position().toPoint()).y();
    m_editor.moveItem(m_index, m_editor.finalIndexAt(m_index, y));
  }

 private:
  SceneBeatEditor& m_editor;
  int m_index;
  std::optional<double> m_pressY;
  bool m_dragging = false;
};

SceneBeatEditor::SceneBeatEditor(std::vector<SceneBeatEditorItem> items, Reorder onReorder, Delete onDelete,
                                 QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_onReorder(std::move(onReorder)), m_onDelete(std::move(onDelete)) {
  setObjectName(QStringLiteral("scene-beat-editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    auto* card = new SceneBeatCard(*this, static_cast<int>(i), m_items[i]);
    // Not owning: the cards are children of the editor, which deletes them.
    m_cards.push_back(card);
    column->addWidget(card);
  }
}

QString SceneBeatEditor::startText(const std::optional<double>& startSecond) {
  if (!startSecond) return QStringLiteral("--");
  // Pads on the left to four characters: 3.5 becomes "3.5" and then "03.5", while "125.0" is
  // already longer and is not cut.
  return QString::number(*startSecond, 'f', 1).rightJustified(4, QLatin1Char('0'));
}

QString SceneBeatEditor::subtitleText(const SceneBeatEditorItem& item) {
  return item.beatType.toUpper() + QStringLiteral("  ·  ") +
         (item.durationSeconds ? QString::number(*item.durationSeconds, 'f', 1) : QStringLiteral("—")) +
         QStringLiteral(" sec");
}

void SceneBeatEditor::moveItem(int oldIndex, int finalIndex) {
  const int count = static_cast<int>(m_items.size());
  if (oldIndex < 0 || oldIndex >= count || finalIndex < 0 || finalIndex >= count || oldIndex == finalIndex) return;
  std::vector<SceneBeatEditorItem> reordered = m_items;
  const SceneBeatEditorItem moved = reordered[static_cast<std::size_t>(oldIndex)];
  // `finalIndex` counts positions after the removal. With A B C D, moving 0 to 2 leaves B C D and
  // then gives B C A D; the last index inserts at the end, which is still a valid position.
  reordered.erase(reordered.begin() + oldIndex);
  reordered.insert(reordered.begin() + finalIndex, moved);
  if (m_onReorder) m_onReorder(std::move(reordered));
}

int SceneBeatEditor::finalIndexAt(int draggedIndex, int y) const {
  // Counts the other cards whose centre lies above `y`. With three cards, dropping card 0 between
  // the centres of cards 1 and 2 gives 1. Skipping the dragged card keeps the result between 0 and
  // the last index, and a drop near its own place gives its old index, which moveItem ignores.
  int index = 0;
  for (std::size_t i = 0; i < m_cards.size(); ++i) {
    if (static_cast<int>(i) == draggedIndex) continue;
    if (m_cards[i]->geometry().center().y() < y) ++index;
  }
  return index;
}

}  // namespace zelk
