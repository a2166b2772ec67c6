/*
 * Draws a scene's assets as labelled groups of chips, under a caption and an "Add Asset" button,
 * all inside one card. The constructor walks the groups in the order given and builds every widget
 * once, so a changed set of groups needs a new panel. Pressing the button runs the caller's
 * callback; the panel itself adds nothing and holds no asset data beyond the chip texts.
 */
#include "features/scene_assets/presentation/scene_asset_panel.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Labels are given these functions instead of a colour, so the colour is chosen from whichever
// palette is passed in.
QColor primaryOf(const ZelkPalette& palette) { return palette.textPrimary; }
QColor mutedOf(const ZelkPalette& palette) { return palette.textMuted; }

// An asset name in a rounded outline.
class SceneAssetChip final : public QWidget {
 public:
  SceneAssetChip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setObjectName(QStringLiteral("scene-asset-chip"));
    setAccessibleName(text);
    // The chip paints itself from the palette, so a theme change has to ask for a repaint.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }
  // Leaves 10 pixels on each side of the text and 5 above and below: a text 60 wide and 15 high
  // gives a chip of 80 by 25. It must measure with the font that paintEvent draws with, or the
  // text would no longer fit.
  QSize sizeHint() const override {
    const QFontMetrics metrics(chipFont());
    return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 10};
  }
  // Equal to the size hint, so a layout does not squeeze the chip below its text.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels: in a chip 80 wide it
    // runs from 0.5 to 79.5, so it stays sharp and is not cut at the edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, palette.surfaceAlt);
    // Filled first and outlined second, so the fill does not cover the inner half of the border.
    painter.setPen(palette.border);
    painter.drawPath(path);
    painter.setFont(chipFont());
    painter.setPen(palette.textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }

 private:
  // Starts from the widget's own font and fixes only the size, so the family still follows the
  // application.
  QFont chipFont() const {
    QFont font = this->font();
    font.setPixelSize(12);
    return font;
  }
  QString m_text;
};

}  // namespace

SceneAssetPanel::SceneAssetPanel(Groups groups, std::function<void()> onAdd, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scene-asset-panel"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* caption = new ThemedLabel(QStringLiteral("SCENE ASSETS"), 13, QFont::Bold, primaryOf);
  caption->setObjectName(QStringLiteral("scene-assets-caption"));
  header->addWidget(caption, 1);
  // The callback is moved into the button, so onAdd must not be used after this line.
  auto* add = new ZelkButton(QStringLiteral("Add Asset"), std::move(onAdd), QStringLiteral("add"));
  add->setObjectName(QStringLiteral("scene-assets-add"));
  header->addWidget(add);
  // Gives the caption and button their parent, the content widget; they have none before.
  column->addLayout(header);

  for (const auto& [label, entries] : groups) {
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("scene-asset-group"));
    group->setAccessibleName(label);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 4, 0, 0);
    groupColumn->setSpacing(6);
    auto* title = new ThemedLabel(label, 12, QFont::DemiBold, mutedOf, group);
    title->setObjectName(QStringLiteral("scene-asset-group-label"));
    groupColumn->addWidget(title);
    // An empty group keeps its heading and says "None", so the reader sees that the group exists
    // and has nothing in it.
    if (entries.isEmpty()) {
      auto* none = new ThemedLabel(QStringLiteral("None"), 12, QFont::Normal, mutedOf, group);
      none->setObjectName(QStringLiteral("scene-asset-none"));
      groupColumn->addWidget(none);
    } else {
      auto* chips = new QWidget(group);
      auto* wrap = new WrapLayout(6, 6, chips);
      wrap->setContentsMargins(0, 0, 0, 0);
      // Entries are not compared, so a name listed twice gets two chips.
      for (const QString& entry : entries) wrap->addWidget(new SceneAssetChip(entry, chips));
      groupColumn->addWidget(chips);
    }
    column->addWidget(group);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ZelkCard(content));
}

}  // namespace zelk
