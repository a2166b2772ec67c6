/*
 * Builds a comparison of two cards with the same layout, one for the fixed base form and one for
 * the chosen variant, next to a column with two drop-downs. Each drop-down stores its pick in a
 * member and rebuilds the page. The panel function fills both cards and lets a single flag decide
 * the lock icon, the pill, the wording of the traits and the border colour. The cards paint
 * themselves from the current theme, so a theme change needs a repaint but no rebuild.
 */
#include "features/multiverse/presentation/variant_inspector_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QComboBox>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The first entry here and in kVariants is the opening choice, so both lists need at least one.
const QStringList kCharacters = {QStringLiteral("Arin Vale"), QStringLiteral("Mira Solenne"),
                                 QStringLiteral("Kael Duskborn")};
// The same whichever character is chosen.
const QStringList kVariants = {QString::fromUtf8("Canon Prime · Arin Vale"),
                               QString::fromUtf8("What If: Echoes · Arin Vale"),
                               QString::fromUtf8("Parallel Nexus · Arin Vale")};

// The texts of one card and the flag that sets the base apart; the origin is passed to panel
// separately.
struct VariantPanel {
  QString title;
  QString subtitle;
  bool base;
};

// A rounded card with a border in the accent (the base) or the border colour.
class PanelFrame final : public QWidget {
 public:
  explicit PanelFrame(bool base) : m_base(base) {
    // Passing this as the context ends the connection when the frame is destroyed, so the lambda
    // cannot run on a dead widget. A repaint is enough, as paintEvent looks up the palette each
    // time and no colour is kept.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_base ? palette.accent : palette.border, 1));
    painter.setBrush(palette.surface);
    // A pen one unit wide is drawn half on each side of its path, so the path is moved in by half
    // a unit to keep the whole border inside the widget. In a frame 200 wide the path runs from
    // 0.5 to 199.5 and the stroke fills 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }

 private:
  bool m_base;
};

// Returns a frame without a parent, which the caller has to place in a layout. The column's rows
// belong to the frame once they are added.
QWidget* panel(const VariantPanel& shown, const QString& origin) {
  auto* frame = new PanelFrame(shown.base);
  std::vector<QWidget*> header{
      previewIcon(shown.base ? QStringLiteral("lock_outline") : QStringLiteral("lock_open_outlined")),
      heading(shown.title, ZelkTextRole::titleMedium)};
  // One stretch factor per header widget, in the same order: the icon keeps its size and the title
  // takes the spare width.
  std::vector<int> stretch{0, 1};
  // The pill and its factor are added together to keep both lists the same length; the base header
  // ends with three widgets and the factors 0, 1, 0.
  if (shown.base) {
    header.push_back(accentPill(QStringLiteral("Canon"), accentPillText, false));
    stretch.push_back(0);
  }
  PreviewLabel* subtitle = bodyText(shown.subtitle, secondaryTextRole);
  subtitle->setObjectName(QStringLiteral("variant-panel-subtitle"));
  const LabelValueStyle traits{.labelWidth = 110};
  // Giving the frame to the constructor installs the layout on it, so no setLayout call is needed.
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  column->addWidget(plainRow(header, stretch, 10));
  column->addWidget(subtitle);
  column->addWidget(labelValueRow(QStringLiteral("Identitas"),
                                  shown.base ? QStringLiteral("Terkunci") : QStringLiteral("Bebas"), traits));
  column->addWidget(labelValueRow(QStringLiteral("Asal Universe"), origin, traits));
  column->addWidget(labelValueRow(QStringLiteral("Relasi"), QStringLiteral("12 koneksi"), traits));
  column->addWidget(labelValueRow(QStringLiteral("Status"),
                                  shown.base ? QStringLiteral("Stabil") : QStringLiteral("Berubah"), traits));
  return frame;
}

}  // namespace

// Both choices are set before the body runs, because rebuildPage fills the drop-downs from them.
VariantInspectorScreen::VariantInspectorScreen(QWidget* parent)
    : PreviewScreen(parent), m_character(kCharacters.front()), m_variant(kVariants.front()) {
  setObjectName(QStringLiteral("VariantInspectorScreen"));
  rebuildPage();
}

QWidget* VariantInspectorScreen::buildPage() {
  // This builder captures this, as its drop-downs read the members and write them back.
  const auto selector = [this](bool) -> QWidget* {
    QComboBox* character = previewDropdown(kCharacters, m_character, [this](const QString& picked) {
      m_character = picked;
      rebuildPage();
    });
    character->setObjectName(QStringLiteral("variant-character"));
    QComboBox* variant = previewDropdown(kVariants, m_variant, [this](const QString& picked) {
      m_variant = picked;
      rebuildPage();
    });
    variant->setObjectName(QStringLiteral("variant-choice"));
    return plainColumn({plainRow({previewIcon(QStringLiteral("compare_arrows")),
                                  new PreviewLabel(QStringLiteral("Inspector"), ZelkTextRole::labelLarge,
                                                   secondaryTextRole)},
                                 {0, 1}, 8),
                        labelledField(QStringLiteral("Karakter"), character),
                        labelledField(QStringLiteral("Universe Variant"), variant)},
                       12);
  };
  // Copied so that the variant card's builder does not depend on the member; the base card's
  // builder captures nothing, since its texts are constant.
  const QString variant = m_variant;
  const auto basePanel = [](bool) {
    QWidget* shown = panel({QStringLiteral("Base"), QStringLiteral("Canon Prime"), true}, QStringLiteral("Canon Prime"));
    // The two cards come from the same function and share the subtitle's object name, so the name
    // set on the frame is what tells them apart.
    shown->setObjectName(QStringLiteral("variant-base-panel"));
    return shown;
  };
  const auto variantPanel = [variant](bool) {
    QWidget* shown = panel({QStringLiteral("Variant"), variant, false}, variant);
    shown->setObjectName(QStringLiteral("variant-variant-panel"));
    return shown;
  };
  BreakpointView* body = previewPanes({QStringLiteral("variant-inspector"), 900, 24, true},
                                      {{selector, 280}, {{}, 0, 1}, {basePanel}, {variantPanel}});
  return buildPreviewPage({QStringLiteral("Variant Inspector"), body});
}

}  // namespace zelk
