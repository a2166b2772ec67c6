/*
 * Builds one scrolling page with a search field, maturity chips, a result count and a row for each
 * catalogue module, then filters it by hiding rows instead of rebuilding them. The search text and
 * m_selected are the whole filter state; a change to either ends in refresh(), which works out
 * rows, count, empty notice and chip checks afresh. Colours take a separate path: restyle() runs
 * once during construction and again on each theme change, finding many widgets by the object
 * names the constructor gave them. Both need the widgets already built, so the constructor calls
 * them last.
 */
#include "features/content_capabilities/presentation/content_capability_matrix_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/content_capabilities/domain/content_capability_catalog.h"
#include "features/content_capabilities/presentation/content_capability_views.h"
#include "shared/widgets/wrap_layout.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Dynamic property holding a chip's maturity as an int. The "Semua" chip goes without it, and
// refresh() recognises that chip by the missing value.
const char* const kMaturityProperty = "maturity";

// Writes alpha as a fraction with three decimals, so translucent theme colours stay translucent in
// a style sheet; opaque white becomes rgba(255, 255, 255, 1.000). QString::number writes a decimal
// point whatever the locale.
QString colorText(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

}  // namespace

ContentCapabilityMatrixScreen::ContentCapabilityMatrixScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ContentCapabilityMatrixScreen"));
  // A plain QWidget subclass paints no style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new ZelkAppBar(QStringLiteral("Content Capability Matrix"), this));

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("content-capability-scroll"));
  // Lets the canvas follow the viewport's width, so the column, the chips and the grids inside the
  // rows can reflow.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // What still cannot wrap on a narrow page scrolls rather than being cut.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  page->addWidget(scroll, 1);

  auto* canvas = new QWidget;
  canvas->setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(canvas, QStringLiteral("canvas"));
  auto* centre = new QHBoxLayout(canvas);
  centre->setContentsMargins(24, 24, 24, 32);
  auto* column = new QWidget(canvas);
  column->setObjectName(QStringLiteral("content-capability-column"));
  column->setMaximumWidth(kMaxContentWidth);
  // The column has the only stretch factor and so takes the width first. Once it reaches
  // kMaxContentWidth, the two outer stretches share what is left and keep it centred.
  centre->addStretch(0);
  centre->addWidget(column, 1);
  centre->addStretch(0);
  scroll->setWidget(canvas);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  auto* headline = new QLabel(QStringLiteral("Peta kesiapan modul konten"), column);
  headline->setObjectName(QStringLiteral("content-capability-headline"));
  setTextRole(headline, ZelkTextRole::headlineSmall);
  auto* paragraph = new QLabel(QStringLiteral("Status menilai integrasi produk yang dapat dipakai, bukan hanya "
                                              "keberadaan file atau tampilan. Baseline ini harus diperbarui setelah "
                                              "bukti implementasi dan pengujian berubah."),
                               column);
  paragraph->setObjectName(QStringLiteral("content-capability-intro"));
  paragraph->setWordWrap(true);
  setTextRole(paragraph, ZelkTextRole::bodyMedium);
  layout->addWidget(headline);
  layout->addWidget(paragraph);

  auto* field = new QWidget;
  auto* fieldColumn = new QVBoxLayout(field);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(4);
  auto* fieldLabel = new QLabel(QStringLiteral("Cari modul atau kapabilitas"), field);
  fieldLabel->setObjectName(QStringLiteral("content-capability-search-label"));
  setTextRole(fieldLabel, ZelkTextRole::labelLarge);
  m_search = new QLineEdit(field);
  m_search->setObjectName(QStringLiteral("content-capability-search"));
  m_search->setPlaceholderText(QStringLiteral("Contoh: dialogue atau import export"));
  m_search->setAccessibleName(fieldLabel->text());
  // The action is added without an icon; restyle() supplies one in the theme's colour and reaches
  // it as the field's first action, so no other action may be added before it.
  m_search->addAction(new QAction(m_search), QLineEdit::LeadingPosition);
  fieldColumn->addWidget(fieldLabel);
  fieldColumn->addWidget(m_search);
  layout->addWidget(new ContentCapabilitySearchArea(field, buildFilters(), column));

  m_count = new QLabel(column);
  m_count->setObjectName(QStringLiteral("content-capability-result-count"));
  setTextRole(m_count, ZelkTextRole::bodySmall);
  layout->addWidget(m_count);

  auto* list = new QWidget(column);
  list->setObjectName(QStringLiteral("content-capability-list"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 4, 0, 0);
  rows->setSpacing(12);
  // Rows are made once and live as long as the screen. m_rows keeps catalogue order, which
  // visibleModuleIds() passes on.
  for (const ContentModuleCapability& module : ContentCapabilityCatalog::modules()) {
    auto* row = new CapabilityModuleRow(module, list);
    m_rows << row;
    rows->addWidget(row);
  }
  layout->addWidget(list);

  m_empty = new QWidget(column);
  m_empty->setObjectName(QStringLiteral("content-capability-empty"));
  auto* empty = new QVBoxLayout(m_empty);
  empty->setContentsMargins(0, 48, 0, 48);
  empty->setSpacing(12);
  auto* emptyIcon = new QLabel(m_empty);
  emptyIcon->setObjectName(QStringLiteral("content-capability-empty-icon"));
  auto* emptyText = new QLabel(QStringLiteral("Tidak ada modul yang cocok dengan filter ini."), m_empty);
  emptyText->setObjectName(QStringLiteral("content-capability-empty-text"));
  emptyText->setAlignment(Qt::AlignCenter);
  emptyText->setWordWrap(true);
  setTextRole(emptyText, ZelkTextRole::bodyLarge);
  auto* reset = new QPushButton(QStringLiteral("Reset filter"), m_empty);
  reset->setObjectName(QStringLiteral("content-capability-reset"));
  setButtonVariant(reset, QStringLiteral("text"));
  connect(reset, &QPushButton::clicked, this, &ContentCapabilityMatrixScreen::resetFilters);
  empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  empty->addWidget(emptyText);
  empty->addWidget(reset, 0, Qt::AlignHCenter);
  layout->addWidget(m_empty);
  layout->addStretch(1);

  // refresh() ignores the signal's text and reads the field itself. textChanged also fires when
  // code sets the text, so a search started from code filters too.
  connect(m_search, &QLineEdit::textChanged, this, &ContentCapabilityMatrixScreen::refresh);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this,
          &ContentCapabilityMatrixScreen::restyle);
  restyle();
  // Gives the first state: with no text and no maturity chosen, every row shows, the count is
  // filled in and "Semua" is checked.
  refresh();
}

// Returns the chip bar without a parent; the search area it is handed to takes ownership. It also
// fills m_chips, so it has to run before the first refresh().
QWidget* ContentCapabilityMatrixScreen::buildFilters() {
  auto* filters = new QWidget;
  filters->setObjectName(QStringLiteral("content-capability-filters"));
  auto* wrap = new WrapLayout(8, 8, filters);
  wrap->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(filters);
  group->setExclusive(true);
  const auto addChip = [&](const QString& key, const QString& text, std::optional<ContentModuleMaturity> maturity) {
    auto* chip = new QPushButton(text, filters);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // Set only for a real maturity. Storing a value for "Semua" as well would break the test in
    // refresh().
    if (maturity) chip->setProperty(kMaturityProperty, int(*maturity));
    group->addButton(chip);
    wrap->addWidget(chip);
    m_chips << chip;
    // maturity is captured by value because addChip's parameter is gone by the time of a click.
    connect(chip, &QPushButton::clicked, this, [this, maturity] { selectMaturity(maturity); });
  };
  addChip(QStringLiteral("maturity-all"), QStringLiteral("Semua"), std::nullopt);
  const auto grouped = ContentCapabilityCatalog::byMaturity();
  for (const ContentModuleMaturity maturity : kContentModuleMaturities) {
    // at() throws on an absent key, so this relies on byMaturity() listing maturities without
    // modules too; such a chip ends in 0. The numbers count the whole catalogue and do not follow
    // the search.
    addChip(QStringLiteral("maturity-") + maturityKey(maturity),
            QStringLiteral("%1 %2").arg(label(maturity)).arg(grouped.at(maturity).size()), maturity);
  }
  return filters;
}

// Serves chip clicks and calls from code alike: refresh() brings the chips in line with
// m_selected, so a caller need not touch them.
void ContentCapabilityMatrixScreen::selectMaturity(std::optional<ContentModuleMaturity> maturity) {
  m_selected = maturity;
  refresh();
}

void ContentCapabilityMatrixScreen::resetFilters() {
  m_selected.reset();
  {
    // Without the blocker, clear() would run refresh() through textChanged and the call below
    // would run it again. It silences the field for other listeners as well, so they hear nothing
    // of a reset.
    const QSignalBlocker quiet(m_search);
    m_search->clear();
  }
  refresh();
}

QStringList ContentCapabilityMatrixScreen::visibleModuleIds() const {
  QStringList ids;
  for (const CapabilityModuleRow* row : m_rows) {
    // isHidden() reports the row's own flag as set by refresh(). isVisible() would be false for
    // each row until the screen itself is shown.
    if (!row->isHidden()) ids << row->moduleId();
  }
  return ids;
}

// A module must pass both filters: the catalogue matches the text, then the maturity is compared
// here. With "partial" chosen and a query matching three modules of which one is partial, one row
// stays and the count starts with 1.
void ContentCapabilityMatrixScreen::refresh() {
  QSet<QString> shown;
  for (const ContentModuleCapability& module : ContentCapabilityCatalog::search(m_search->text())) {
    if (!m_selected || module.maturity == *m_selected) shown.insert(module.id);
  }
  // Hiding a row leaves its body alone, so a card that was open is still open when the filter lets
  // it back.
  for (CapabilityModuleRow* row : m_rows) row->setVisible(shown.contains(row->moduleId()));
  m_empty->setVisible(shown.isEmpty());
  m_count->setText(QStringLiteral("%1 dari %2 modul ditampilkan")
                       .arg(shown.size())
                       .arg(ContentCapabilityCatalog::modules().size()));
  for (QAbstractButton* chip : m_chips) {
    const QVariant value = chip->property(kMaturityProperty);
    // The isValid() test matters because an invalid QVariant converts to 0, which would check
    // "Semua" along with a maturity whose enum value is 0.
    const bool selected = m_selected ? value.isValid() && value.toInt() == int(*m_selected) : !value.isValid();
    // An exclusive group refuses to uncheck its checked button, so setChecked(false) may do
    // nothing on the old chip; checking the new one releases it. setChecked() does not emit
    // clicked, so this never leads back into selectMaturity().
    chip->setChecked(selected);
  }
}

// The findChild() results are used without a null check. Each object name looked up here must
// match the constructor or buildFilters() exactly and stay unique among the screen's descendants,
// rows included.
void ContentCapabilityMatrixScreen::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // Icons are drawn in a fixed colour, so a theme change needs new ones rather than a new style
  // sheet.
  m_search->actions().constFirst()->setIcon(ZelkIcons::icon(QStringLiteral("capability_search"), palette.textMuted));
  auto* emptyIcon = findChild<QLabel*>(QStringLiteral("content-capability-empty-icon"));
  emptyIcon->setPixmap(
      ZelkIcons::pixmap(QStringLiteral("capability_search_off"), 48, palette.textMuted, devicePixelRatioF()));
  findChild<QLabel*>(QStringLiteral("content-capability-intro"))
      ->setStyleSheet(QStringLiteral("color: %1;").arg(colorText(palette.textSecondary)));
  findChild<QLabel*>(QStringLiteral("content-capability-headline"))
      ->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colorText(palette.textPrimary)));
  m_count->setStyleSheet(QStringLiteral("color: %1;").arg(colorText(palette.textMuted)));
  findChild<QLabel*>(QStringLiteral("content-capability-empty-text"))
      ->setStyleSheet(QStringLiteral("color: %1;").arg(colorText(palette.textPrimary)));
  const QColor accent = accentText(palette);
  // Set on the bar rather than on each chip: the QPushButton selectors reach all chips inside it,
  // and the checked look follows from their state without another restyle().
  findChild<QWidget*>(QStringLiteral("content-capability-filters"))
      ->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                     "border-radius: 8px; padding: 6px 12px; min-height: 0px; }"
                                     "QPushButton:hover { border-color: %4; }"
                                     "QPushButton:checked { color: %5; background: %6; border-color: %4; }")
                          .arg(colorText(palette.textSecondary), colorText(palette.surface),
                               colorText(palette.border), colorText(accent), colorText(palette.textPrimary),
                               colorText(withAlpha(palette.accent, 0.22))));
}

}  // namespace zelk
