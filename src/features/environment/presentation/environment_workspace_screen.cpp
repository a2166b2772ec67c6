/*
 * Builds the centre pane of an environment from the providers it watches. In the "Sheet" section
 * refresh() creates a poster once and afterwards changes its title alone. In other sections it
 * composes a new detail page from header(), card(), rows() and zones() on each run, and setBody()
 * swaps it in. Missing values are turned into dashes while the page is built, so the widgets below
 * receive finished text. Colours are mostly passed as functions of the palette, which lets a
 * widget ask again when it paints.
 */
#include "features/environment/presentation/environment_workspace_screen.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/environment/application/environment_workspace_providers.h"
#include "features/environment/domain/environment_text.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The same sign environmentOrDash() gives, for places where there is no row or profile to read
// from.
const QString kDash = QStringLiteral("\u2014");
const QString kLandscape = QStringLiteral("production_landscape_outlined");

QColor accent(const ZelkPalette& palette) { return palette.accent; }

// A box in the palette's card colour with a thin border, redrawn with the theme.
class CardBox final : public QWidget {
 public:
  // Takes a function rather than a colour, so paintEvent() picks the fill from the palette in
  // force at that moment and a theme change needs no more than a repaint.
  CardBox(int radius, QColor (*fill)(const ZelkPalette&)) : m_radius(radius), m_fill(fill) {
    // update() is overloaded; qOverload<>() picks the one without arguments. With this as the
    // context object the connection ends when the box is destroyed.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The page (radius 0) has no edge of its own.
    painter.setPen(m_radius > 0 ? QPen(palette.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(m_fill(palette));
    // The half-pixel inset puts the one-pixel pen wholly inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
  }

 private:
  int m_radius;
  QColor (*m_fill)(const ZelkPalette&);
};

QColor cardFill(const ZelkPalette& palette) { return palette.surface; }
QColor pageFill(const ZelkPalette& palette) { return palette.background; }

QWidget* header(const QString& title, const QString& subtitle) {
  auto* box = new CardBox(12, cardFill);
  box->setObjectName(QStringLiteral("environment-header"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  row->addWidget(new ZelkIconView(kLandscape, 28, accent), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new ThemedLabel(title, 20, 700, primaryText);
  heading->setObjectName(QStringLiteral("environment-header-title"));
  heading->setElided(true);
  texts->addWidget(heading);
  auto* line = new ThemedLabel(subtitle, 13, 400, mutedText);
  line->setObjectName(QStringLiteral("environment-header-subtitle"));
  texts->addWidget(line);
  // The stretch of 1 gives the texts the width that is left, while the icon keeps its own.
  row->addLayout(texts, 1);
  return box;
}

QWidget* card(const QString& title, const QString& objectName, QWidget* content) {
  auto* box = new CardBox(12, cardFill);
  box->setObjectName(objectName);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);
  auto* heading = new ThemedLabel(title, 12, 700, accent);
  // Works on a copy of the label's font, so size and weight stay as the label set them and the
  // letters just move one pixel further apart.
  QFont font = heading->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  heading->setFont(font);
  column->addWidget(heading);
  column->addWidget(content);
  // Takes up spare height, so the heading and content stay at the top when the card is made taller
  // than they need.
  column->addStretch(1);
  return box;
}

// Builds one line per label and value pair, in the order given. Values arrive ready for display; a
// blank one would leave an empty cell, so callers put the dash in first.
QWidget* rows(std::initializer_list<std::pair<QString, QString>> entries) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (const auto& [label, value] : entries) {
    auto* row = new QWidget;
    // The label becomes part of the object name, as in "environment-row-Terrain", so labels have
    // to differ across the page for a row to be found by name. The value labels share one name and
    // are told apart by their row.
    row->setObjectName(QStringLiteral("environment-row-") + label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* name = new ThemedLabel(label, 13, 400, mutedText);
    // A fixed width makes the values start at the same place in each row and card.
    name->setFixedWidth(105);
    line->addWidget(name);
    auto* shown = new ThemedLabel(value, 13, 400, primaryText);
    shown->setObjectName(QStringLiteral("environment-row-value"));
    shown->setElided(true);
    line->addWidget(shown, 1);
    column->addWidget(row);
  }
  return box;
}

// One zone name in a rounded outline. It paints its own text instead of holding a label, so it
// must work out its size itself and repaint when the theme changes.
class Chip final : public QWidget {
 public:
  explicit Chip(QString text) : m_text(std::move(text)) {
    setObjectName(QStringLiteral("environment-zone-chip"));
    // The text exists just as painted pixels, so assistive tools need it as the accessible name.
    setAccessibleName(m_text);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }
  QSize sizeHint() const override {
    // Leaves 12 pixels at either side and 6 above and below, as the text is drawn centred. A text
    // 40 wide and 16 high gives 64 by 28, and at that height the corner radius of 14 makes the
    // ends half circles.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 24, metrics.height() + 12};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surfaceRaised);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.setPen(palette.textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }

 private:
  QString m_text;
};

QWidget* zones(const QStringList& names) {
  auto* box = new QWidget;
  auto* wrap = new WrapLayout(8, 8, box);
  wrap->setContentsMargins(0, 0, 0, 0);
  // Without zones a single chip carries the notice, so the card is not left empty.
  const QStringList shown = names.isEmpty() ? QStringList{QStringLiteral("No zones yet")} : names;
  for (const QString& name : shown) wrap->addWidget(new Chip(name));
  return box;
}

// Composes the whole page afresh and updates nothing in place. The environment may be null while
// the data still holds values, so the two are checked separately.
QWidget* detailPage(ProviderContainer& providers, const QString& assetId, const EnvironmentModel* environment,
                    const EnvironmentWorkspaceData& data) {
  // Takes a pointer to a member: dash(&EnvironmentModel::terrain) gives the row's terrain, or the
  // dash when that is blank or there is no row.
  const auto dash = [environment](const QString EnvironmentModel::*field) {
    return environment ? environmentOrDash(environment->*field) : kDash;
  };
  auto* top = header(environment ? environment->name : assetId,
                     environment ? environment->environmentType : QStringLiteral("Environment"));
  auto* preview =
      new AssetThumbnailCard(providers, assetId, QStringLiteral("LOCATION PREVIEW"), kLandscape, 16.0 / 9.0);
  // A missing profile must not look like a stored zero. Numbers therefore fall back to the dash,
  // while a stored 0 reads "0.0"; preset names get theirs from environmentHumanize() on an empty
  // string.
  const std::optional<EnvironmentLightingData>& lighting = data.lighting;
  const std::optional<EnvironmentWeatherData>& weather = data.weather;
  std::vector<QWidget*> cards{
      card(QStringLiteral("ENVIRONMENT INFO"), QStringLiteral("environment-info-card"),
           rows({{QStringLiteral("Type"), dash(&EnvironmentModel::environmentType)},
                 {QStringLiteral("Location"), dash(&EnvironmentModel::location)},
                 {QStringLiteral("Architecture"), dash(&EnvironmentModel::architecture)},
                 {QStringLiteral("Terrain"), dash(&EnvironmentModel::terrain)},
                 {QStringLiteral("Notes"), dash(&EnvironmentModel::notes)}})),
      card(QStringLiteral("LIGHTING"), QStringLiteral("environment-lighting-card"),
           rows({{QStringLiteral("Time"), environmentHumanize(lighting ? lighting->timePreset : QString())},
                 {QStringLiteral("Key"), lighting ? environmentOrDash(lighting->keyLight) : kDash},
                 {QStringLiteral("Fog"), lighting ? environmentDecimal(lighting->fogDensity) : kDash}})),
      card(QStringLiteral("WEATHER"), QStringLiteral("environment-weather-card"),
           rows({{QStringLiteral("Condition"), environmentHumanize(weather ? weather->weatherPreset : QString())},
                 {QStringLiteral("Intensity"), weather ? environmentDecimal(weather->intensity) : kDash},
                 {QStringLiteral("Visibility"), weather ? environmentDecimal(weather->visibility) : kDash}})),
      card(QStringLiteral("ZONES"), QStringLiteral("environment-zones-card"), zones(data.zones)),
      card(QStringLiteral("CONTINUITY"), QStringLiteral("environment-continuity-card"),
           rows({{QStringLiteral("Current State"), environmentOrDash(data.continuityState.value_or(QString()))}})),
  };
  auto* sheet = new AssetSheet(top, preview, std::move(cards));
  // Radius 0 makes this a plain, borderless background that the sheet fills to the edges.
  auto* page = new CardBox(0, pageFill);
  page->setObjectName(QStringLiteral("environment-detail-page"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sheet);
  return page;
}

}  // namespace

EnvironmentWorkspaceScreen::EnvironmentWorkspaceScreen(ProviderContainer& providers, QString assetId,
                                                       QString section, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(std::move(section)) {
  setObjectName(QStringLiteral("environment-workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Last for a reason: refresh() needs the section, the asset id and the layout that setBody()
  // adds to.
  m_watcher->refreshNow();
}

// Watches the environment row in both sections, but the workspace data for the detail page alone,
// so the early return keeps weather, lighting or zone data from being loaded for the poster.
void EnvironmentWorkspaceScreen::refresh() {
  const auto state = m_watcher->watch(environmentWorkspaceProvider(m_assetId));
  const std::optional<EnvironmentModel>* value = state.valueOrNull();
  const EnvironmentModel* environment = !state.isError() && value != nullptr && *value ? &**value : nullptr;
  if (m_section == QStringLiteral("Sheet")) {
    const QString name = environment ? environment->name : QString();
    // The poster is kept across runs and just retitled, so a reload does not throw the widget
    // away. Until the row is there the title is empty.
    if (m_poster == nullptr) {
      m_poster = environmentPosterView(m_watcher->container(), m_assetId, name);
      setBody(m_poster);
    } else {
      m_poster->setTitle(name);
    }
    return;
  }
  const auto data = m_watcher->watch(environmentWorkspaceDataProvider(m_assetId));
  // An error or a value not loaded yet falls back to empty data, which shows as dashes and "No
  // zones yet".
  const EnvironmentWorkspaceData* shown = data.isError() ? nullptr : data.valueOrNull();
  setBody(detailPage(m_watcher->container(), m_assetId, environment, shown ? *shown : EnvironmentWorkspaceData{}));
}

// Swaps the pane's content; adding it to the layout makes this screen its parent. The widget
// passed in must not be the current body, because that one is hidden and scheduled for deletion
// first.
void EnvironmentWorkspaceScreen::setBody(QWidget* body) {
  if (m_body != nullptr) {
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = body;
  layout()->addWidget(body);
}

}  // namespace zelk
