/*
 * Describes a provider's icon and the rules its data must meet. Entries built from the short
 * argument list and generic copies of existing ones both pass through the one constructor, which
 * normalises texts and throws on the first broken field. Layout code can then ask for a width that
 * keeps the mark's proportions without checking the stored size again.
 */
#include "features/connectors/domain/provider_icon_entry.h"

#include "features/connectors/domain/invalid_argument.h"
#include "features/connectors/domain/provider_display_name.h"

#include <QRegularExpression>

#include <cmath>

namespace zelk {

namespace {

// An unset path is fine and means there is no asset; a path that is set must hold text and must
// not start with a web scheme. The name is passed in so the error can tell the light asset from
// the dark one.
void checkAsset(const std::optional<QString>& path, const QString& name) {
  if (!path) return;
  if (path->trimmed().isEmpty()) {
    throw InvalidArgument(name, QStringLiteral("Asset path must be null or a non-empty string."));
  }
  if (path->startsWith(QStringLiteral("http://")) || path->startsWith(QStringLiteral("https://"))) {
    throw InvalidArgument(name, QStringLiteral("Remote icon downloads are not a blocking registry dependency."));
  }
}

// Converts by number, so both enums must list matching members in the same order; reordering only
// one would silently pick the wrong fallback.
ProviderIconFallback fallbackOf(ProviderIconCategory category) {
  return static_cast<ProviderIconFallback>(static_cast<int>(category));
}

}  // namespace

QString providerIconCategoryLabel(ProviderIconCategory category) {
  switch (category) {
    case ProviderIconCategory::identity: return QStringLiteral("identity");
    case ProviderIconCategory::cloudStorage: return QStringLiteral("cloud_storage");
    case ProviderIconCategory::ai: return QStringLiteral("ai");
    case ProviderIconCategory::developer: return QStringLiteral("developer");
    case ProviderIconCategory::creative: return QStringLiteral("creative");
    case ProviderIconCategory::payment: return QStringLiteral("payment");
  }
  return {};
}

// Both sides must be above zero because widthForHeight divides by the height. The finite test is
// needed for NaN, which would slip past the <= comparisons.
ProviderIconIntrinsicSize::ProviderIconIntrinsicSize(double w, double h) : width(w), height(h) {
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) {
    throw InvalidArgument(QStringLiteral("intrinsicSize"),
                          QStringLiteral("Intrinsic mark size must be finite and greater than zero."));
  }
}

ProviderIconEntry::ProviderIconEntry(Fields fields) : m_f(std::move(fields)) {
  m_f.providerId = m_f.providerId.trimmed().toLower();
  if (m_f.providerId.isEmpty()) {
    throw InvalidArgument(QStringLiteral("providerId"),
                          QStringLiteral("Provider icon entries require a non-empty provider id."));
  }
  // Throws on blank text by itself, so the name needs no check here.
  m_f.displayName = providerDisplayName(m_f.displayName);
  checkAsset(m_f.assetLight, QStringLiteral("assetLight"));
  checkAsset(m_f.assetDark, QStringLiteral("assetDark"));
  m_f.usageNote = m_f.usageNote.trimmed();
  m_f.assetVersion = m_f.assetVersion.trimmed();
  if (m_f.assetVersion.isEmpty()) {
    throw InvalidArgument(QStringLiteral("assetVersion"),
                          QStringLiteral("Provider icon entries require a non-empty asset version."));
  }
  // The ratio is optional. When set, 1 is still accepted, while 0, 1.2 and NaN are refused.
  if (m_f.clearSpaceRatio) {
    const double ratio = *m_f.clearSpaceRatio;
    if (!std::isfinite(ratio) || ratio <= 0 || ratio > 1) {
      throw InvalidArgument(QStringLiteral("clearSpaceRatio"),
                            QStringLiteral("Clear space must be a ratio greater than 0 and at most 1."));
    }
  }
  // Static, so the pattern is set up once and reused for later entries.
  static const QRegularExpression kSha256(QStringLiteral("^[0-9a-f]{64}$"));
  if (m_f.assetDigest && !kSha256.match(*m_f.assetDigest).hasMatch()) {
    throw InvalidArgument(QStringLiteral("assetDigest"),
                          QStringLiteral("Asset digest must be a lowercase hex SHA-256."));
  }
}

// Derives the fallback, version and notes from a few arguments. The asset name "generic" is a
// marker and not a path: it leaves both asset fields unset.
ProviderIconEntry ProviderIconEntry::standard(const QString& id, const QString& displayName,
                                              ProviderIconCategory category, const QString& asset,
                                              std::optional<ProviderIconIntrinsicSize> intrinsicSize,
                                              std::optional<QString> digest, std::optional<double> clearSpaceRatio,
                                              bool supportsDarkSurface) {
  const bool generic = asset == QStringLiteral("generic");
  Fields f;
  f.providerId = id;
  f.displayName = displayName;
  f.category = category;
  if (!generic) {
    // One mark serves both the light and the dark surface.
    f.assetLight = asset;
    f.assetDark = asset;
  }
  f.fallback = fallbackOf(category);
  f.usageNote =
      QStringLiteral("Bundled mark is used only as an official provider asset; connector availability is not implied.");
  // With a digest, the version carries its first 12 characters, so a changed file gets a new
  // version. Without one, the version is a fixed text that must be raised by hand.
  if (digest) {
    f.assetVersion = QStringLiteral("bundled-sha256-") + digest->left(12);
  } else {
    f.assetVersion = generic ? QStringLiteral("generic-v1") : QStringLiteral("bundled-v1");
  }
  f.sourceNote = generic ? QStringLiteral("generic ") + providerIconCategoryLabel(category) +
                               QStringLiteral(" glyph; no provider mark bundled")
                         : QStringLiteral("bundled repo asset ") + asset;
  f.intrinsicSize = intrinsicSize;
  // Moved only now, since the version above still reads the digest.
  f.assetDigest = std::move(digest);
  f.clearSpaceRatio = clearSpaceRatio;
  f.supportsDarkSurface = supportsDarkSurface;
  return ProviderIconEntry(std::move(f));
}

QString ProviderIconEntry::accessibleName() const {
  return m_f.displayName +
         (usesGenericFallback() ? QStringLiteral(" icon unavailable") : QStringLiteral(" icon"));
}

// Scales the width with the mark's proportions: a 120 by 40 mark at height 24 is 24 * 120 / 40 =
// 72 wide.
double ProviderIconEntry::widthForHeight(double height) const {
  if (!std::isfinite(height) || height <= 0) {
    throw InvalidArgument(QStringLiteral("dimension"),
                          QStringLiteral("Icon dimensions must be finite and greater than zero."));
  }
  // Without a known size the icon is treated as square.
  if (!m_f.intrinsicSize) return height;
  return height * m_f.intrinsicSize->width / m_f.intrinsicSize->height;
}

// Copies only what does not depend on a bundled mark. Assets, intrinsic size, digest and clear
// space are left at their defaults, so no measure of the old mark shapes the generic one.
ProviderIconEntry ProviderIconEntry::genericForCategory() const {
  Fields f;
  f.providerId = m_f.providerId;
  f.displayName = m_f.displayName;
  f.category = m_f.category;
  f.fallback = m_f.fallback;
  f.usageNote = m_f.usageNote;
  // Must be carried over, because the constructor refuses an empty version.
  f.assetVersion = m_f.assetVersion;
  f.sourceNote = m_f.sourceNote;
  return ProviderIconEntry(std::move(f));
}

}  // namespace zelk
