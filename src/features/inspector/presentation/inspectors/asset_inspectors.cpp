/*
 * Shows one selected asset and swaps the whole body when a watched provider changes. A concrete
 * view's constructor calls start(), the watcher's callback runs refresh(), and refresh() asks the
 * virtual buildBody() for a widget to put in place of m_body. Each buildBody() here watches one
 * provider by asset id; the weapon kind lays out its own column, while the other three hand their
 * content to a ReferenceInspectorPanel. Since a body is replaced whole, anything that must outlast
 * a change belongs in the view or its providers. EmptyInspector stands apart and watches nothing.
 */
#include "features/inspector/presentation/inspectors/asset_inspectors.h"

#include "core/diagnostics/error_hooks.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/inspector/presentation/inspectors/inspector_contents.h"
#include "features/inspector/presentation/relation_section.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/retire_widget.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A small busy ring, drawn still: the column is fitted, not animated.
class ProgressRing final : public QWidget {
 public:
  ProgressRing() { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ZelkThemeContext::palette().accent, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, from three o'clock and counter-clockwise. 90 * 16
    // therefore starts at the top, and -270 * 16 sweeps three quarters clockwise to end at nine
    // o'clock. The rectangle is inset by 1 in the 14-pixel widget because half of the 2-pixel pen
    // falls outside the arc's path.
    painter.drawArc(QRectF(1, 1, 12, 12), 90 * 16, -270 * 16);
  }
};

// The 18 pixels under the rows are the gap to the relation section, since the column that holds
// both has zero spacing.
QWidget* weaponSection(const std::vector<InspectorProperty>& rows) {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("weapon-properties"));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 18);
  layout->setSpacing(0);
  layout->addWidget(inspectorText(QStringLiteral("Properties"), 13, accentColor));
  layout->addSpacing(8);
  for (const InspectorProperty& property : rows) {
    layout->addWidget(
        inspectorPropertyRow(property.label, property.value, 78, 12, primaryText, QMargins(0, 0, 0, 7)));
  }
  return section;
}

}  // namespace

// Does not build a body: during this constructor the object is not yet its concrete kind, so the
// pure virtual buildBody() cannot be reached. The layout made here must exist before the first
// refresh(), which adds the body to it.
AssetInspectorView::AssetInspectorView(ProviderContainer& providers, QString assetId, const QString& objectName,
                                       QWidget* parent)
    : QWidget(parent), m_assetId(std::move(assetId)), m_watcher(new ProviderWatcher(providers, this, [this] {
                                                         refresh();
                                                       })) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

ProviderContainer& AssetInspectorView::providers() const { return m_watcher->container(); }

// Goes through the watcher instead of calling refresh() directly, so the first body takes the same
// path as later ones.
void AssetInspectorView::start() { m_watcher->refreshNow(); }

// The new body is built before the old one is retired, so m_body keeps pointing at the old widget
// while buildBody() runs. On the first run m_body is null and there is nothing to retire.
// buildBody() returns a widget without a parent; adding it to the layout makes this view its
// owner.
void AssetInspectorView::refresh() {
  QWidget* next = buildBody();
  if (m_body) retireWidget(m_body);
  m_body = next;
  layout()->addWidget(m_body);
}

WeaponInspector::WeaponInspector(ProviderContainer& providers, QString assetId, QWidget* parent)
    : AssetInspectorView(providers, std::move(assetId), QStringLiteral("weapon-inspector"), parent) {
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground, true);
  start();
}

// Picks one of three columns: loading, error or the full one. The full column alone is wrapped in
// an InspectorFit.
QWidget* WeaponInspector::buildBody() {
  const auto state = watcher().watch(weaponInspectorProvider(assetId()));
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(0);
  // Makes a new label on each call, as a widget can sit in one layout only and each of the three
  // columns needs its own.
  const auto kindLine = [] { return inspectorText(QStringLiteral("Weapon"), 12, mutedText); };
  // Loading and error columns appear only while there is no value. A state that is loading or
  // failed but still holds a value falls through and keeps showing that data.
  if (state.isLoading() && !state.hasValue()) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(new ProgressRing);
    rowLayout->addWidget(inspectorText(QStringLiteral("Loading weapon..."), 13, primaryText), 1);
    layout->addWidget(row);
    layout->addWidget(kindLine());
    layout->addStretch(1);
    return column;
  }
  if (state.isError() && !state.hasValue()) {
    ThemedLabel* error = inspectorText(userErrorText(state.errorOrNull()), 13, primaryText);
    error->setObjectName(QStringLiteral("weapon-inspector-error"));
    error->setWordWrap(true);
    layout->addWidget(error);
    layout->addWidget(kindLine());
    layout->addStretch(1);
    return column;
  }
  // Null here means the provider finished without finding the asset. The column is still built,
  // with "Unknown asset" as its title and placeholder values in the property rows.
  const WeaponInspectorData* data = inspectedValue(state);
  ThemedLabel* title =
      inspectorText(data ? data->name : QStringLiteral("Unknown asset"), 18, primaryText, 700);
  title->setObjectName(QStringLiteral("weapon-inspector-title"));
  title->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(kindLine());
  layout->addSpacing(20);
  layout->addWidget(weaponSection(weaponInspectorProperties(data)));
  layout->addWidget(new RelationSection(providers(), assetId()));
  // Takes up the spare height so the rows stay together at the top.
  layout->addStretch(1);
  return new InspectorFit(column);
}

ReferenceWardrobeInspector::ReferenceWardrobeInspector(ProviderContainer& providers, QString assetId,
                                                       QWidget* parent)
    : AssetInspectorView(providers, std::move(assetId), QStringLiteral("wardrobe-inspector"), parent) {
  start();
}

// A null value is passed on as it is; wardrobeInspectorContent() answers it with a single status
// row.
QWidget* ReferenceWardrobeInspector::buildBody() {
  const auto state = watcher().watch(wardrobeInspectorProvider(assetId()));
  return new ReferenceInspectorPanel(wardrobeInspectorContent(inspectedValue(state)));
}

ItemInspector::ItemInspector(ProviderContainer& providers, QString assetId, QWidget* parent)
    : AssetInspectorView(providers, std::move(assetId), QStringLiteral("item-inspector"), parent) {
  start();
}

QWidget* ItemInspector::buildBody() {
  const auto state = watcher().watch(supportingAssetProvider(assetId()));
  return new ReferenceInspectorPanel(itemInspectorContent(inspectedValue(state)));
}

// m_type must be set before start(), because buildBody() reads it. It comes from the caller, so
// the type can be shown before the asset's row has arrived.
AssetRowInspector::AssetRowInspector(ProviderContainer& providers, QString assetId, AssetType type,
                                     QWidget* parent)
    : AssetInspectorView(providers, std::move(assetId), QStringLiteral("asset-row-inspector"), parent),
      m_type(type) {
  start();
}

// Watches the same provider as ItemInspector but also passes on the loading flag, which lets the
// content tell a row still on its way from one that is absent.
QWidget* AssetRowInspector::buildBody() {
  const auto state = watcher().watch(supportingAssetProvider(assetId()));
  return new ReferenceInspectorPanel(assetRowInspectorContent(inspectedValue(state), m_type, state.isLoading()));
}

EmptyInspector::EmptyInspector(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("empty-inspector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(8);
  // This stretch and the one at the end share the spare height equally, which centres the group
  // vertically.
  layout->addStretch(1);
  layout->addWidget(new ZelkIconView(QStringLiteral("inspector_touch_app_outlined"), 32, mutedText), 0,
                    Qt::AlignHCenter);
  ThemedLabel* title = inspectorText(QStringLiteral("No selection"), 15, primaryText, 600);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  ThemedLabel* hint = inspectorText(QStringLiteral("Select an asset to inspect its properties."), 12, mutedText);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addStretch(1);
}

}  // namespace zelk
