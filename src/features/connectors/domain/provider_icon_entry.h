#pragma once
// How one outside provider is drawn: a shipped mark with its size and
// surface rules, or the generic glyph of its category.
#include <QString>

#include <optional>

namespace zelk {

enum class ProviderIconCategory { identity, cloudStorage, ai, developer, creative, payment };
enum class ProviderIconFallback { identity, cloudStorage, ai, developer, creative, payment };

// "identity", "cloud_storage", "ai", "developer", "creative", "payment".
QString providerIconCategoryLabel(ProviderIconCategory category);

struct ProviderIconIntrinsicSize {
  // Both finite and above 0, else an ArgumentError naming `intrinsicSize`.
  ProviderIconIntrinsicSize(double width, double height);
  double width;
  double height;
};

class ProviderIconEntry {
 public:
  struct Fields {
    QString providerId;
    QString displayName;
    ProviderIconCategory category = ProviderIconCategory::identity;
    std::optional<QString> assetLight;
    std::optional<QString> assetDark;
    ProviderIconFallback fallback = ProviderIconFallback::identity;
    QString usageNote;
    QString assetVersion;
    QString sourceNote;
    std::optional<ProviderIconIntrinsicSize> intrinsicSize;
    std::optional<QString> assetDigest;
    std::optional<double> clearSpaceRatio;
    bool supportsDarkSurface = true;
  };

  // Normalises and checks the fields; a broken one throws an ArgumentError.
  explicit ProviderIconEntry(Fields fields);

  // A shipped entry: `asset` is a path or "generic".
  static ProviderIconEntry standard(const QString& id, const QString& displayName, ProviderIconCategory category,
                                    const QString& asset,
                                    std::optional<ProviderIconIntrinsicSize> intrinsicSize = std::nullopt,
                                    std::optional<QString> digest = std::nullopt,
                                    std::optional<double> clearSpaceRatio = std::nullopt,
                                    bool supportsDarkSurface = true);

  const QString& providerId() const { return m_f.providerId; }
  const QString& displayName() const { return m_f.displayName; }
  ProviderIconCategory category() const { return m_f.category; }
  const std::optional<QString>& assetLight() const { return m_f.assetLight; }
  const std::optional<QString>& assetDark() const { return m_f.assetDark; }
  ProviderIconFallback fallback() const { return m_f.fallback; }
  const QString& usageNote() const { return m_f.usageNote; }
  const QString& assetVersion() const { return m_f.assetVersion; }
  const QString& sourceNote() const { return m_f.sourceNote; }
  const std::optional<ProviderIconIntrinsicSize>& intrinsicSize() const { return m_f.intrinsicSize; }
  const std::optional<QString>& assetDigest() const { return m_f.assetDigest; }
  const std::optional<double>& clearSpaceRatio() const { return m_f.clearSpaceRatio; }
  bool supportsDarkSurface() const { return m_f.supportsDarkSurface; }

  bool usesGenericFallback() const { return !m_f.assetLight && !m_f.assetDark; }
  QString accessibleName() const;
  // The width at which the mark is drawn `height` high.
  double widthForHeight(double height) const;
  ProviderIconEntry genericForCategory() const;

 private:
  Fields m_f;
};

}  // namespace zelk
