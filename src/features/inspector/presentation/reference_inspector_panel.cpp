/*
 * Builds the shared inspector body once, in the constructor, as a single column of titled
 * sections. Properties and counts are filtered into members first, then each section that has
 * something to show passes through addSection, which records its caption and puts a divider
 * between neighbours. The finished column goes into an InspectorFit that fills the panel. There is
 * no way to update the content afterwards: a change means making a new panel. The small painted
 * widgets read the palette as they paint, so a theme change needs just a repaint.
 */
#include "features/inspector/presentation/reference_inspector_panel.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

QColor strongAccentBorder(const ZelkPalette& palette) { return withAlpha(palette.accentBright, 0.65); }

// A tag in a thin accent outline.
class TagChip final : public QWidget {
 public:
  TagChip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setObjectName(QStringLiteral("inspector-tag"));
    // qOverload<>() selects the update() without arguments. With `this` as context the connection
    // ends when the chip is destroyed.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(chipFont());
    // Adds 7 pixels of padding left and right, 3 above and below, and 1 for the edge on each side.
    // Text 30 wide and 14 high gives a chip of 46 by 22. Painting just centres the text, so the
    // padding exists only through this size.
    return {metrics.horizontalAdvance(m_text) + 14 + 2, metrics.height() + 6 + 2};
  }
  // Keeps a layout from squeezing the chip below its text.
  QSize minimumSizeHint() const override { return sizeHint(); }
  const QString& text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    paintInspectorBox(painter, rect(), strongAccentBorder(palette), Qt::NoBrush, 5);
    painter.setFont(chipFont());
    painter.setPen(accentText(palette));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }

 private:
  // Shared by sizeHint() and paintEvent(); measuring with another font than the one drawn would
  // make the padding wrong.
  QFont chipFont() const {
    QFont font = this->font();
    font.setPixelSize(11);
    return font;
  }
  QString m_text;
};

// The prompt's card: card colour, thin border, radius 6.
class PromptBox final : public QWidget {
 public:
  explicit PromptBox(QWidget* parent) : QWidget(parent) {
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    paintInspectorBox(painter, rect(), palette.border, palette.surface, 6);
  }
};

QWidget* sectionTitle(const QString& caption) {
  ThemedLabel* title = inspectorText(caption, 11, [](const ZelkPalette& p) { return p.textSecondary; }, 800);
  title->setObjectName(QStringLiteral("inspector-section-title"));
  // Starts from the label's own font so its size and weight are kept, then adds 1.05 pixels
  // between letters.
  QFont font = title->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.05);
  title->setFont(font);
  return title;
}

QWidget* propertyRow(const InspectorProperty& property) {
  return inspectorPropertyRow(property.label, property.value, 76, 11, secondaryText, QMargins(0, 3, 0, 3));
}

// The text takes the spare width, which pushes `trailing` to the right edge; null leaves it out.
// `vertical` is the margin both above and below.
QWidget* iconRow(const QString& icon, PaletteColor iconColor, QWidget* text, QWidget* trailing, int vertical) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, vertical, 0, vertical);
  layout->setSpacing(7);
  layout->addWidget(new ZelkIconView(icon, 14, std::move(iconColor)), 0, Qt::AlignTop);
  layout->addWidget(text, 1, Qt::AlignTop);
  if (trailing) layout->addWidget(trailing, 0, Qt::AlignTop);
  return row;
}

QWidget* lockRow(const InspectorLockState& lock) {
  ThemedLabel* state =
      inspectorText(lock.locked ? QStringLiteral("Locked") : QStringLiteral("Open"), 11, mutedText);
  state->setObjectName(QStringLiteral("inspector-lock-state"));
  // Icon, its colour and the word on the right all follow `locked`, so they have to change
  // together.
  QWidget* row = iconRow(lock.locked ? QStringLiteral("lock_outline") : QStringLiteral("inspector_lock_open_outlined"),
                         lock.locked ? PaletteColor(accentColor) : PaletteColor(mutedText),
                         inspectorText(lock.label, 11, primaryText), state, 3);
  row->setObjectName(QStringLiteral("inspector-lock"));
  return row;
}

QWidget* versionRow(const QString& label) {
  ThemedLabel* text = inspectorText(label, 11, secondaryText);
  text->setWordWrap(true);
  QWidget* row = iconRow(QStringLiteral("history"), mutedText, text, nullptr, 4);
  row->setObjectName(QStringLiteral("inspector-version"));
  return row;
}

// The margins need a holder around the line: 12 above, 1 for the line and 12 below, 25 pixels in
// all.
QWidget* divider() {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 12, 0, 12);
  layout->addWidget(inspectorLine());
  return holder;
}

}  // namespace

ReferenceInspectorPanel::ReferenceInspectorPanel(ReferenceInspectorContent content, QWidget* parent)
    : QWidget(parent), m_fit(nullptr) {
  setObjectName(QStringLiteral("reference-inspector-panel"));
  for (const InspectorProperty& property : content.properties) {
    // Trimming is for the test alone: "  " is dropped, while " Silk" is kept with its leading
    // space.
    if (!property.value.trimmed().isEmpty()) m_properties.push_back(property);
  }
  for (const InspectorAssetCount& count : content.counts) {
    // Compares with the exact dash, so "0" or an empty string still gets a tile.
    if (count.count != QStringLiteral("—")) m_counts.push_back(count);
  }

  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(12, 14, 12, 18);
  layout->setSpacing(0);
  const auto addSection = [this, layout](const QString& caption, QWidget* body) {
    // m_captions doubles as the test for the first section, so this check must come before the
    // push. Three sections get two dividers, whichever sections were left out.
    if (!m_captions.isEmpty()) layout->addWidget(divider());
    m_captions.push_back(caption);
    layout->addWidget(sectionTitle(caption));
    layout->addSpacing(8);
    layout->addWidget(body);
  };
  // Returns the widget with its layout so a caller can fill the rows, and adjust the margins,
  // before handing the body to addSection.
  const auto stack = [](int spacing = 0) {
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(spacing);
    return std::pair{body, bodyLayout};
  };

  if (!m_properties.empty()) {
    auto [body, bodyLayout] = stack();
    for (const InspectorProperty& property : m_properties) bodyLayout->addWidget(propertyRow(property));
    addSection(QStringLiteral("PROPERTIES"), body);
  }
  // The list is tested for being empty, not the tags in it, so a blank tag still gets a chip.
  if (!content.tags.isEmpty()) {
    auto* body = new QWidget;
    auto* wrap = new WrapLayout(5, 5, body);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString& tag : content.tags) wrap->addWidget(new TagChip(tag, body));
    addSection(QStringLiteral("TAGS"), body);
  }
  if (!content.notes.trimmed().isEmpty()) {
    auto [body, bodyLayout] = stack();
    bodyLayout->setContentsMargins(4, 0, 0, 0);
    // Notes are cut after 4 lines and the prompt below after 5, both at 11 pixels with a line
    // height of 1.35.
    auto* notes = new ClampedText(content.notes, 11, 1.35, 4, secondaryText);
    notes->setObjectName(QStringLiteral("inspector-notes"));
    bodyLayout->addWidget(notes);
    addSection(QStringLiteral("QUICK NOTES"), body);
  }
  if (!content.prompt.trimmed().isEmpty()) {
    auto* box = new PromptBox(nullptr);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(new ClampedText(content.prompt, 11, 1.35, 5, secondaryText));
    addSection(QStringLiteral("AI PROMPT (MAIN)"), box);
  }
  if (!content.locks.empty()) {
    auto [body, bodyLayout] = stack();
    for (const InspectorLockState& lock : content.locks) bodyLayout->addWidget(lockRow(lock));
    addSection(QStringLiteral("CONTINUITY LOCKS"), body);
  }
  // The grid takes its vector by value, so m_counts is copied and visibleCounts() stays valid.
  if (!m_counts.empty()) addSection(QStringLiteral("LINKED ASSETS"), new InspectorAssetGrid(m_counts));
  if (!content.versions.isEmpty()) {
    auto [body, bodyLayout] = stack();
    for (const QString& version : content.versions) bodyLayout->addWidget(versionRow(version));
    addSection(QStringLiteral("VERSION HISTORY"), body);
  }
  layout->addStretch(1);

  // Comes last because the fit is given the completed column; until here m_fit is null.
  m_fit = new InspectorFit(column, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_fit);
}

}  // namespace zelk
