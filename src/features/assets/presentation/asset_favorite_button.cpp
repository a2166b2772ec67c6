#include "features/assets/presentation/asset_favorite_button.h"

#include "core/async/launch_action.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/application/asset_providers.h"

namespace zelk {

namespace {

QCoro::Task<void> toggleFavorite(ProviderContainer* providers, QString assetId, bool favorite) {
  const AssetFavoriteWriter write = providers->read(assetFavoriteWriterProvider);
  co_await write(assetId, favorite);
  // A failed write is not caught: the launcher shows it to the user and
  // hands it to the error hook, and the row is not read again.
  providers->invalidate(supportingAssetProvider(assetId));
}

}  // namespace

AssetFavoriteButton::AssetFavoriteButton(ProviderContainer& providers, QString assetId, int iconSize, bool compact,
                                         QWidget* parent)
    : QToolButton(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_iconSize(iconSize) {
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setIconSize(QSize(iconSize, iconSize));
  if (compact) setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
  connect(this, &QToolButton::clicked, this, [this] {
    async::launchAction(this, QStringLiteral("Update favorite"),
                        toggleFavorite(&m_watcher->container(), m_assetId, !m_favorite));
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { restyle(); });
  m_watcher->refreshNow();
}

void AssetFavoriteButton::refresh() {
  const auto row = m_watcher->watch(supportingAssetProvider(m_assetId));
  const std::optional<db::Asset>* value = row.isData() ? row.valueOrNull() : nullptr;
  const bool available = value != nullptr && value->has_value();
  m_favorite = available && (*value)->favorite();
  setEnabled(available);
  restyle();
}

void AssetFavoriteButton::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  setIcon(m_favorite ? ZelkIcons::icon(QStringLiteral("asset_star_rounded"), palette.warning, m_iconSize)
                     : ZelkIcons::icon(QStringLiteral("asset_star_border_rounded"), palette.textSecondary, m_iconSize));
  setToolTip(m_favorite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
  setAccessibleName(toolTip());
}

}  // namespace zelk
