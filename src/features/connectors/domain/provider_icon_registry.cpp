/*
 * Keeps the built-in table of outside providers and picks the icon entry to draw for a given id.
 * The table is built once, on the first request for the standard registry, and keeps the order in
 * which it is written. A lookup folds the caller's id to one form, scans the list and falls back
 * to a generic entry when there is no mark to show. The surface-aware lookup runs the plain one
 * first and only adds the rule for dark backgrounds.
 */
#include "features/connectors/domain/provider_icon_registry.h"

#include "features/connectors/domain/invalid_argument.h"

#include <QSet>

namespace zelk {

namespace {

using Category = ProviderIconCategory;
using Size = ProviderIconIntrinsicSize;

// Shared by the entries made through mark(); generic() passes no clear space at all.
constexpr double kClearSpace = 0.25;

// The digests are those of the files under assets/brands, as shipped.
ProviderIconEntry mark(const char* id, const char* name, Category category, const char* path, Size size,
                       const char* digest, bool onDark) {
  return ProviderIconEntry::standard(QString::fromUtf8(id), QString::fromUtf8(name), category,
                                     QString::fromUtf8(path), size, QString::fromUtf8(digest), kClearSpace, onDark);
}

// Leaves size, digest and clear space unset and takes the default `supportsDarkSurface` of true,
// as there is no image to describe.
ProviderIconEntry generic(const char* id, const char* name, Category category) {
  return ProviderIconEntry::standard(QString::fromUtf8(id), QString::fromUtf8(name), category,
                                     QStringLiteral("generic"));
}

// The last argument of mark() tells whether the mark may sit on a dark surface. Ids are written
// trimmed and in lower case, the form lookups compare against, and a repeated one makes standard()
// throw.
QList<ProviderIconEntry> standardEntries() {
  return {
      generic("email", "Email", Category::identity),
      generic("google", "Google", Category::identity),
      generic("microsoft", "Microsoft", Category::identity),
      generic("apple", "Apple", Category::identity),
      mark("github", "GitHub", Category::developer, "assets/brands/ai_tech/github_0.webp", Size(768, 768),
           "6a4fa36df9e733dc12aa07042168598afaef545c0656a65d0313fe65be2ea7e4", false),
      generic("discord", "Discord", Category::identity),
      generic("x", "X", Category::identity),
      generic("facebook", "Facebook", Category::identity),
      mark("google_drive", "Google Drive", Category::cloudStorage, "assets/brands/file_formats/google_drive_0.webp",
           Size(768, 768), "0c8d076004b2ccd7119c310182cf675914f1bdfc89eecaf411bee53732857ce1", true),
      generic("onedrive", "OneDrive", Category::cloudStorage),
      mark("dropbox", "Dropbox", Category::cloudStorage, "assets/brands/file_formats/dropbox_0.webp", Size(768, 768),
           "2d25d2275f04e8674da8082c0dca0d86d26290eb096908a817ed3596a67dbcbe", true),
      generic("mega", "Mega", Category::cloudStorage),
      generic("local_storage", "Local storage", Category::cloudStorage),
      mark("openai", "OpenAI", Category::ai, "assets/brands/ai_tech/openai.svg", Size(1180, 320),
           "684facf4083886bb765c849e4c8df949d0c042f2a7e4b68c6c66275e7db590c4", false),
      mark("gemini", "Gemini", Category::ai, "assets/brands/ai_tech/google_gemini.svg", Size(288, 65),
           "6140c9ece5bd1a64e78a780af542be13cd5ded25cc6211e85a6a5d06e5d0685d", true),
      mark("anthropic", "Anthropic", Category::ai, "assets/brands/ai_tech/anthropic.svg", Size(1024.2, 115),
           "a3175f1a8e367bcf32b449e406b091426b87a6ea490906a042931b6e93f0c0a9", false),
      generic("flux", "Flux", Category::ai),
      generic("openrouter", "OpenRouter", Category::ai),
      generic("local_ai", "Local AI", Category::ai),
      mark("gitlab", "GitLab", Category::developer, "assets/brands/tech/gitlab.svg", Size(24, 24),
           "8b5f429d6d219dca4db74085bc6c3d240c332e59422f25e5ecc6d3e7b2f5e6be", true),
      mark("bitbucket", "Bitbucket", Category::developer, "assets/brands/tech/bitbucket.svg", Size(24, 24),
           "7b8d9778bb93d24e02f0cfcddd02f49690f302d2f0e9ee08aebe700aa1fd1b7e", false),
      generic("azure_devops", "Azure DevOps", Category::developer),
      mark("figma", "Figma", Category::creative, "assets/brands/design_tools/figma.svg", Size(24, 24),
           "304e99191dff9f68532ca92d84ccbba44f5ac7a333089d0279b6994061f1da27", true),
      mark("adobe", "Adobe", Category::creative, "assets/brands/design_tools/adobeillustrator.svg", Size(250, 250),
           "0426f71e9abfe25d402b85ccb92b67e58ed0e633fe1ba15fdd5ce01e7fa81526", true),
      mark("canva", "Canva", Category::creative, "assets/brands/apps/canva.svg", Size(80, 30),
           "4999606d05e90f29f2ec4c7f34d68f5db2c2b66537a2858087c408225d40a70a", false),
      generic("blender_cloud", "Blender Cloud", Category::creative),
      generic("sketchfab", "Sketchfab", Category::creative),
      mark("paypal", "PayPal", Category::payment, "assets/brands/payment_methods/paypal.svg", Size(24, 24),
           "63d9276bb236ecf9a34d8ceca275b84a884f06a7e09847aa1b536dcda48d61bf", false),
      mark("stripe", "Stripe", Category::payment, "assets/brands/payment_methods/stripe.svg", Size(24, 24),
           "dc337f5fa5891df7e1e59695c20c46d622e3a8b392581751e29d87dffe7eee0d", true),
      mark("midtrans", "Midtrans", Category::payment, "assets/brands/payment_methods/midtrans_0.webp", Size(768, 768),
           "d9fb3032effe672cb8075891466ae3ceef167dbd977ff3f6051cf69937274bfd", false),
      generic("saweria", "Saweria", Category::payment),
      generic("kofi", "Ko-fi", Category::payment),
  };
}

// Turns " GitHub " into "github". An id of nothing but white space throws before the entries are
// looked at, so a blank id does not reach the generic fallback.
QString normalisedLookupId(const QString& providerId) {
  const QString id = providerId.trimmed().toLower();
  if (id.isEmpty()) {
    throw InvalidArgument(QStringLiteral("providerId"),
                          QStringLiteral("Provider icon lookup requires a non-empty id."));
  }
  return id;
}

}  // namespace

ProviderIconRegistry::ProviderIconRegistry(QList<ProviderIconEntry> entries) : m_entries(std::move(entries)) {
  QSet<QString> seen;
  // Walks m_entries because the `entries` parameter has already been moved from. An empty list
  // passes.
  for (const ProviderIconEntry& entry : m_entries) {
    // resolve() stops at the first match, so a second entry with the same id could never be
    // reached.
    if (seen.contains(entry.providerId())) {
      throw InvalidArgument(QStringLiteral("entries"), QStringLiteral("Provider icon ids must be unique."));
    }
    seen.insert(entry.providerId());
  }
}

// The local static is built on the first call, once even if several threads arrive together, and
// the reference stays valid until the program exits. Should building throw, the next call tries
// again.
const ProviderIconRegistry& ProviderIconRegistry::standard() {
  static const ProviderIconRegistry registry(standardEntries());
  return registry;
}

ProviderIconEntry ProviderIconRegistry::resolve(const QString& providerId) const {
  const QString id = normalisedLookupId(providerId);
  for (const ProviderIconEntry& entry : m_entries) {
    // An exact comparison: only the caller's id is folded here, not the stored one.
    if (entry.providerId() != id) continue;
    return entry.usesGenericFallback() ? entry.genericForCategory() : entry;
  }
  // No entry matched. Category and fallback keep their default of identity and both assets stay
  // unset, which marks the entry as generic. The id is kept in its folded form, so the result can
  // still be traced to what was asked for.
  ProviderIconEntry::Fields f;
  f.providerId = id;
  f.displayName = QStringLiteral("Provider");
  f.usageNote = QStringLiteral("Generic icon; no provider mark bundled.");
  f.assetVersion = QStringLiteral("generic-v1");
  f.sourceNote = QStringLiteral("generic identity glyph; no provider mark bundled");
  return ProviderIconEntry(std::move(f));
}

ProviderIconEntry ProviderIconRegistry::resolveForSurface(const QString& providerId, bool darkSurface) const {
  ProviderIconEntry entry = resolve(providerId);
  // "github" is listed with false for dark surfaces, so it becomes its category's generic entry
  // there, while "google_drive" keeps its mark. On a light surface both keep theirs. An entry that
  // is already generic passes through without a second copy being made.
  if (darkSurface && !entry.usesGenericFallback() && !entry.supportsDarkSurface()) return entry.genericForCategory();
  return entry;
}

}  // namespace zelk
