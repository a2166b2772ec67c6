/*
 * Turns a blueprint into a live page of ordinary widgets and shows it through a graphics view, so
 * that one transform scales everything and layout happens at design size. Construction builds a
 * block for each panel and records the editors and image slots by key. Edits leave through the
 * handlers without touching the stored document; changes come back through setDocument, which uses
 * those keys to refresh just what differs. Resizing only recomputes the scale, and a theme change
 * only restyles.
 */
#include "features/projects/presentation/poster/blueprint_poster.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/projects/presentation/poster/poster_image_slot.h"
#include "features/projects/presentation/themed_label.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kPanelRadius = 10;
constexpr int kPanelPadding = 14;
constexpr int kSlotGap = 10;

// A panel of the page: a bordered surface with its title above the block.
class PosterPanel final : public QWidget {
 public:
  // The block arrives without a parent and becomes the panel's child when it is added to the
  // layout. Without a title no label is made and the block takes the full height.
  PosterPanel(const std::optional<QString>& title, QWidget* block) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelPadding, kPanelPadding - 2, kPanelPadding, kPanelPadding);
    layout->setSpacing(8);
    if (title) {
      auto* label = new ThemedLabel(title->toUpper(), 13, 700, [](const ZelkPalette& p) { return accentText(p); });
      label->setObjectName(QStringLiteral("poster-panel-title"));
      layout->addWidget(label);
    }
    layout->addWidget(block, 1);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
  }
};

// A multi-line field that reports its text when it loses the focus.
class NotesEdit final : public QPlainTextEdit {
 public:
  // QPlainTextEdit has no editingFinished signal, so losing the focus stands in for it. The
  // callback runs even when the text has not changed.
  explicit NotesEdit(std::function<void(const QString&)> done) : m_done(std::move(done)) {}

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusOutEvent(event);
    if (m_done) m_done(toPlainText());
  }

 private:
  std::function<void(const QString&)> m_done;
};

// A block with a single slot uses the bare prefix as its key, while several slots add their index
// from 0: prefix "cast" with three labels gives "cast.0", "cast.1" and "cast.2". The document's
// images are looked up under these keys, so changing the scheme would detach images already
// stored.
QString slotKey(const PosterSlotsBlock& block, int index) {
  return block.slotLabels.size() == 1 ? block.slotKeyPrefix
                                      : block.slotKeyPrefix + QLatin1Char('.') + QString::number(index);
}

}  // namespace

// The page is created without a parent because a graphics scene only accepts top-level widgets.
// The title, document and handlers are set before the body runs, as the block builders read them.
BlueprintPoster::BlueprintPoster(const PosterBlueprint& blueprint, const QString& title,
                                 const PosterDocument& document, Handlers handlers, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_document(document),
      m_handlers(std::move(handlers)),
      m_designSize(blueprint.designSize),
      m_page(new QWidget),
      m_scene(new QGraphicsScene(this)),
      m_view(new QGraphicsView(m_scene, this)) {
  setObjectName(QStringLiteral("blueprint-poster"));
  m_page->setObjectName(QStringLiteral("poster-page"));
  m_page->setFixedSize(m_designSize.toSize());
  m_page->setAttribute(Qt::WA_StyledBackground, true);
  for (const PosterBlueprintPanel& panel : blueprint.panels) {
    auto* frame = new PosterPanel(panel.title, buildBlock(panel.block));
    frame->setParent(m_page);
    frame->setGeometry(panel.rect.toRect());
  }
  // From here the proxy owns the page, and the scene owns the proxy, so the page must not be
  // deleted separately.
  QGraphicsProxyWidget* proxy = m_scene->addWidget(m_page);
  proxy->setPos(0, 0);
  m_scene->setSceneRect(QRectF(QPointF(0, 0), m_designSize));
  m_view->setFrameShape(QFrame::NoFrame);
  m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  m_view->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &BlueprintPoster::restyle);
  // Runs last, once the page and view exist and the editors carry the property that the style
  // sheet selects on.
  restyle();
}

// Picks the builder by the variant's alternative. A custom block without a factory still yields an
// empty widget, since the panel needs something to lay out. Slots are the remaining case: another
// alternative added to the variant would make std::get throw here unless it is handled above.
QWidget* BlueprintPoster::buildBlock(const PosterBlock& block) {
  if (const auto* custom = std::get_if<PosterCustomBlock>(&block)) return custom->make ? custom->make() : new QWidget;
  if (const auto* identity = std::get_if<PosterIdentityBlock>(&block)) return buildIdentity(*identity);
  if (const auto* notes = std::get_if<PosterNotesBlock>(&block)) return buildNotes(*notes);
  return buildSlots(std::get<PosterSlotsBlock>(block));
}

QWidget* BlueprintPoster::buildIdentity(const PosterIdentityBlock& block) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(24);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* title = new ThemedLabel(m_title.toUpper(), 34, 800, primaryText);
  title->setObjectName(QStringLiteral("poster-title"));
  title->setElided(block.titleLines <= 1);
  names->addWidget(title);
  auto* subtitle = new QLineEdit(m_document.field(block.subtitleFieldKey).value_or(QString()));
  subtitle->setObjectName(QStringLiteral("poster-field-") + block.subtitleFieldKey);
  subtitle->setPlaceholderText(block.subtitlePlaceholder);
  subtitle->setProperty("posterField", true);
  const QString subtitleKey = block.subtitleFieldKey;
  // The key is copied into the lambda because the block is only a reference to the blueprint,
  // which need not outlive the constructor.
  connect(subtitle, &QLineEdit::editingFinished, this, [this, subtitle, subtitleKey] {
    if (m_handlers.fieldChanged) m_handlers.fieldChanged(subtitleKey, subtitle->text());
  });
  // Field keys should be unique across the page: a second insert replaces the first, and
  // setDocument would then refresh only the later editor.
  m_editors.insert(subtitleKey, subtitle);
  names->addWidget(subtitle);
  row->addLayout(names, 3);

  auto* facts = new QGridLayout;
  facts->setHorizontalSpacing(10);
  facts->setVerticalSpacing(0);
  for (std::size_t index = 0; index < block.facts.size(); ++index) {
    const PosterFact& fact = block.facts[index];
    auto* label = new ThemedLabel(fact.label, 11, 700, mutedText);
    label->setMinimumWidth(block.wideFactLabels ? 72 : 48);
    auto* value = new QLineEdit(m_document.field(fact.fieldKey).value_or(QString()));
    value->setObjectName(QStringLiteral("poster-field-") + fact.fieldKey);
    value->setProperty("posterField", true);
    value->setPlaceholderText(QStringLiteral("—"));
    const QString key = fact.fieldKey;
    connect(value, &QLineEdit::editingFinished, this, [this, value, key] {
      if (m_handlers.fieldChanged) m_handlers.fieldChanged(key, value->text());
    });
    m_editors.insert(key, value);
    // Each fact takes two columns, label then value, all in row 0: the fact at index 2 lands in
    // columns 4 and 5.
    const int column = static_cast<int>(index) * 2;
    facts->addWidget(label, 0, column);
    facts->addWidget(value, 0, column + 1);
  }
  row->addLayout(facts, 4);
  return box;
}

// One line or fewer gives a line edit, more gives a multi-line editor. Both register under the
// same key, so setDocument has to handle either type.
QWidget* BlueprintPoster::buildNotes(const PosterNotesBlock& block) {
  const QString key = block.fieldKey;
  if (block.maxLines <= 1) {
    auto* line = new QLineEdit(m_document.field(key).value_or(QString()));
    line->setObjectName(QStringLiteral("poster-field-") + key);
    line->setPlaceholderText(block.hint);
    line->setProperty("posterField", true);
    connect(line, &QLineEdit::editingFinished, this, [this, line, key] {
      if (m_handlers.fieldChanged) m_handlers.fieldChanged(key, line->text());
    });
    m_editors.insert(key, line);
    return line;
  }
  auto* notes = new NotesEdit([this, key](const QString& text) {
    if (m_handlers.fieldChanged) m_handlers.fieldChanged(key, text);
  });
  notes->setObjectName(QStringLiteral("poster-field-") + key);
  notes->setPlaceholderText(block.hint);
  notes->setPlainText(m_document.field(key).value_or(QString()));
  notes->setProperty("posterField", true);
  // Limits the height to the allowed lines plus 16 pixels: three lines at a spacing of 20 give 76.
  // Longer text is still accepted and scrolls.
  notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * block.maxLines + 16);
  m_editors.insert(key, notes);
  return notes;
}

QWidget* BlueprintPoster::buildSlots(const PosterSlotsBlock& block) {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kSlotGap);
  const int count = static_cast<int>(block.slotLabels.size());
  // Without a column count all slots share one row. The lower bound of 1 keeps the division and
  // remainder below valid, even for a count of zero. With three columns, index 4 goes to row 1,
  // column 1.
  const int columns = std::max(1, block.columns.value_or(count));
  for (int index = 0; index < count; ++index) {
    const QString key = slotKey(block, index);
    // A missing key, an entry without a value and an empty path all become an empty string here,
    // and so a slot without an image.
    const QString image = m_document.images.value(key).value_or(QString());
    auto* slot = new PosterImageSlot(
        QStringLiteral("poster-slot-") + key, block.slotLabels[index],
        image.isEmpty() ? std::nullopt : std::optional(image),
        [this, key] {
          if (m_handlers.pickImage) m_handlers.pickImage(key);
        },
        [this, key] {
          if (m_handlers.clearImage) m_handlers.clearImage(key);
        },
        PosterImageSlot::Fit::cover);
    grid->addWidget(slot, index / columns, index % columns);
    m_slotHolders.insert(key, slot);
  }
  return holder;
}

// Stores the new document, then brings the widgets in line with it. Editors are updated in place,
// but a slot whose image changed is replaced by a new one under the same key.
void BlueprintPoster::setDocument(const PosterDocument& document) {
  if (document == m_document) return;
  m_document = document;
  for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
    if (it.value()->hasFocus()) continue;
    const QString text = document.field(it.key()).value_or(QString());
    if (auto* line = qobject_cast<QLineEdit*>(it.value())) {
      // Setting equal text is skipped because it would still move the cursor and clear the undo
      // history.
      if (line->text() != text) line->setText(text);
    } else if (auto* notes = qobject_cast<QPlainTextEdit*>(it.value())) {
      if (notes->toPlainText() != text) notes->setPlainText(text);
    }
  }
  for (auto it = m_slotHolders.begin(); it != m_slotHolders.end(); ++it) {
    auto* old = static_cast<PosterImageSlot*>(it.value());
    const QString image = document.images.value(it.key()).value_or(QString());
    // Both sides treat no image as an empty string, so an empty slot that stays empty is left
    // alone.
    if (old->imagePath().value_or(QString()) == image) continue;
    const QString key = it.key();
    auto* slot = new PosterImageSlot(
        old->objectName(), old->toolTip(), image.isEmpty() ? std::nullopt : std::optional(image),
        [this, key] {
          if (m_handlers.pickImage) m_handlers.pickImage(key);
        },
        [this, key] {
          if (m_handlers.clearImage) m_handlers.clearImage(key);
        },
        PosterImageSlot::Fit::cover);
    // replaceWidget puts the new slot in the old one's grid cell and hands back the old layout
    // item, which the caller must delete. The old widget itself is not deleted by this.
    delete old->parentWidget()->layout()->replaceWidget(old, slot);
    // Deferred, because a slot's own handler may have led to this call and could still be running.
    old->deleteLater();
    // Only the value changes, so the iterator stays valid, and the next document is compared with
    // the new slot.
    it.value() = slot;
  }
}

void BlueprintPoster::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPage();
}

// The scale call multiplies the current transform, so it is reset first; otherwise each resize
// would add to the last. The smaller ratio keeps the whole page visible: a 1000 by 500 page in a
// 500 by 400 view gets min(0.5, 0.8) = 0.5.
void BlueprintPoster::fitPage() {
  m_view->resetTransform();
  if (m_view->width() <= 0 || m_view->height() <= 0) return;
  const double scale =
      std::min(m_view->width() / m_designSize.width(), m_view->height() / m_designSize.height());
  m_view->scale(scale, scale);
}

// The style sheet sits on the page and reaches the editors through their "posterField" property,
// so an editor without it keeps its default look. The border is transparent until hover or focus,
// which avoids a shift in size when it appears.
void BlueprintPoster::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  m_view->setBackgroundBrush(palette.canvas);
  m_page->setStyleSheet(
      QStringLiteral("QWidget#poster-page { background: %1; }"
                     "QLineEdit[posterField=\"true\"], QPlainTextEdit[posterField=\"true\"] {"
                     " background: transparent; border: 1px solid transparent; border-radius: 6px;"
                     " color: %2; font-size: 15px; padding: 2px 4px; }"
                     "QLineEdit[posterField=\"true\"]:hover, QPlainTextEdit[posterField=\"true\"]:hover {"
                     " border-color: %3; }"
                     "QLineEdit[posterField=\"true\"]:focus, QPlainTextEdit[posterField=\"true\"]:focus {"
                     " border-color: %4; background: %5; }")
          .arg(palette.canvas.name(), palette.textPrimary.name(), palette.border.name(), palette.accent.name(),
               palette.surfaceRaised.name()));
}

}  // namespace zelk
