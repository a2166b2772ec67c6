/*
 * Pins down the built-in tables of providers: the connector manifest with its JSON form, and the
 * icon registry with the image files it refers to. The manifest must list the same providers in
 * the same order as the registry, so a change to one needs the matching change in the other.
 * Shipped images are hashed and measured against their entries, and lookups are checked for known,
 * unknown and dark-surface cases. The last tests feed faulty entries to the constructors and check
 * which fault is reported first.
 */
#include "core/json/json.h"
#include "design_system/brand_logo.h"
#include "features/connectors/domain/invalid_argument.h"
#include "features/connectors/domain/provider_connector_manifest.h"
#include "features/connectors/domain/provider_icon_registry.h"
#include "support/thrown.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::thrownBy;

// Dereferences the lookup result unchecked, so the id must be one the manifest knows.
std::string manifestJsonOf(const char* id) {
  return toCompactJson(ProviderConnectorManifest::standard().get(QString::fromUtf8(id))->toJson());
}

TEST(ConnectorManifest, EntriesAreWrittenWithSortedWireNames) {
  // The lookup ignores surrounding blanks and letter case, so " GitHub " finds "github".
  // Capabilities and permissions are written in alphabetical order, while the object's keys keep a
  // fixed order of their own.
  EXPECT_EQ(manifestJsonOf(" GitHub "),
            R"({"provider_id":"github","display_name":"GitHub","category":"developer",)"
            R"("capabilities":["developer","health"],"availability":"UNVERIFIED","regions":["GLOBAL"],)"
            R"("connector_version":"manifest-v1","auth_type":"OAUTH2_PKCE","permissions":["account_metadata",)"
            R"("developer_repository","provider_connection","usage_metadata"],"health_endpoint":null})");
  // Differs from GitHub in its authentication: API_KEY here, OAUTH2_PKCE there.
  EXPECT_EQ(manifestJsonOf("openai"),
            R"({"provider_id":"openai","display_name":"OpenAI","category":"ai","capabilities":["ai_text","health"],)"
            R"("availability":"UNVERIFIED","regions":["GLOBAL"],"connector_version":"manifest-v1",)"
            R"("auth_type":"API_KEY","permissions":["account_metadata","provider_connection","usage_metadata"],)"
            R"("health_endpoint":null})");

  // One provider for each of four further categories, showing how capabilities and permissions
  // vary with it: google_drive has cloud_transfer and kofi has billing where google and figma have
  // usage_metadata.
  const struct {
    const char* id;
    const char* category;
    const char* capabilities;
    const char* permissions;
  } byCategory[] = {
      {"google", "identity", R"(["health","identity"])",
       R"(["account_metadata","provider_connection","usage_metadata"])"},
      {"google_drive", "cloud_storage", R"(["health","storage"])",
       R"(["account_metadata","cloud_transfer","provider_connection"])"},
      {"figma", "creative", R"(["creative","health"])",
       R"(["account_metadata","provider_connection","usage_metadata"])"},
      {"kofi", "payment", R"(["health","payment"])", R"(["account_metadata","billing","provider_connection"])"},
  };
  for (const auto& c : byCategory) {
    const Json json = ProviderConnectorManifest::standard().get(QString::fromUtf8(c.id))->toJson();
    EXPECT_EQ(json["category"], c.category) << c.id;
    EXPECT_EQ(toCompactJson(json["capabilities"]), c.capabilities) << c.id;
    EXPECT_EQ(toCompactJson(json["permissions"]), c.permissions) << c.id;
    EXPECT_EQ(json["auth_type"], "OAUTH2_PKCE") << c.id;
  }
  // An unknown id is an ordinary miss and gives std::nullopt; a blank id throws instead, as the
  // last test checks.
  EXPECT_EQ(ProviderConnectorManifest::standard().get(QStringLiteral("unknown")), std::nullopt);
}

TEST(ConnectorManifest, FollowsTheIconRegistryOneForOne) {
  const Json json = ProviderConnectorManifest::standard().toJson();
  // Shows that keys keep their insertion order: sorted by name, "entries" would come before
  // "schema_version".
  EXPECT_EQ(json.begin().key(), "schema_version");
  EXPECT_EQ(json["schema_version"], 1);
  const QList<ProviderIconEntry>& icons = ProviderIconRegistry::standard().all();
  // Both sizes are asserted, not just expected, because the loop below indexes the two lists in
  // step. Adding a provider means raising both numbers.
  ASSERT_EQ(icons.size(), 32);
  ASSERT_EQ(json["entries"].size(), 32u);
  for (int i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(json["entries"][i]["provider_id"], icons[i].providerId().toStdString());
    EXPECT_EQ(json["entries"][i]["display_name"], icons[i].displayName().toStdString());
    EXPECT_TRUE(json["entries"][i]["health_endpoint"].is_null());
  }
}

TEST(ConnectorIcons, ShippedMarksMatchTheirDigestsAndSizes) {
  int marks = 0;
  for (const ProviderIconEntry& entry : ProviderIconRegistry::standard().all()) {
    SCOPED_TRACE(entry.providerId().toStdString());
    // An entry without a bundled mark has no file to hash, so it must carry the generic version
    // and no digest; the remaining checks are skipped.
    if (entry.usesGenericFallback()) {
      EXPECT_EQ(entry.assetVersion(), QStringLiteral("generic-v1"));
      EXPECT_FALSE(entry.assetDigest());
      continue;
    }
    ++marks;
    QFile file(BrandLogo::resolve(*entry.assetLight()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not shipped";
    // Hashes the bytes as shipped, so re-encoding or replacing an image fails here until its
    // digest and version are updated together.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(entry.assetDigest(), digest);
    // The version repeats the first 12 of the digest's 64 hex digits, so it changes along with the
    // image.
    EXPECT_EQ(entry.assetVersion(), QStringLiteral("bundled-sha256-") + digest.left(12));
    EXPECT_EQ(entry.sourceNote(), QStringLiteral("bundled repo asset ") + *entry.assetLight());
    EXPECT_EQ(entry.clearSpaceRatio(), 0.25);
    QImageReader reader(file.fileName());
    // Asks the image itself for its size, then checks that the entry's aspect ratio turns the real
    // height into the real width within one pixel, which leaves room for rounding.
    const QSize size = reader.size();
    ASSERT_TRUE(size.isValid()) << reader.errorString().toStdString();
    EXPECT_NEAR(entry.widthForHeight(size.height()), size.width(), 1.0);
  }
  // Guards against a mark silently turning into a generic glyph, which the loop would otherwise
  // skip. Update it when a mark is added or removed.
  EXPECT_EQ(marks, 14);
}

TEST(ConnectorIcons, ResolvingFallsBackToGenericGlyphs) {
  const ProviderIconRegistry& icons = ProviderIconRegistry::standard();
  const ProviderIconEntry github = icons.resolve(QStringLiteral(" GitHub "));
  EXPECT_EQ(github.assetLight(), QStringLiteral("assets/brands/ai_tech/github_0.webp"));
  EXPECT_EQ(github.accessibleName(), QStringLiteral("GitHub icon"));
  EXPECT_EQ(github.category(), ProviderIconCategory::developer);

  // An unknown id still resolves. The cleaned id is kept, but the shown name is the neutral
  // "Provider" rather than text taken from the caller.
  const ProviderIconEntry unknown = icons.resolve(QStringLiteral(" Acme "));
  EXPECT_EQ(unknown.providerId(), QStringLiteral("acme"));
  EXPECT_EQ(unknown.displayName(), QStringLiteral("Provider"));
  EXPECT_EQ(unknown.accessibleName(), QStringLiteral("Provider icon unavailable"));
  EXPECT_EQ(unknown.fallback(), ProviderIconFallback::identity);
  EXPECT_EQ(unknown.assetVersion(), QStringLiteral("generic-v1"));
  EXPECT_EQ(unknown.usageNote(), QStringLiteral("Generic icon; no provider mark bundled."));
  EXPECT_EQ(unknown.sourceNote(), QStringLiteral("generic identity glyph; no provider mark bundled"));

  // This one has no mark either, yet it falls back to the cloud storage glyph instead of the
  // identity glyph an unknown id gets.
  const ProviderIconEntry onedrive = icons.resolve(QStringLiteral("onedrive"));
  EXPECT_TRUE(onedrive.usesGenericFallback());
  EXPECT_EQ(onedrive.assetVersion(), QStringLiteral("generic-v1"));
  EXPECT_EQ(onedrive.fallback(), ProviderIconFallback::cloudStorage);
  EXPECT_EQ(onedrive.sourceNote(), QStringLiteral("generic cloud_storage glyph; no provider mark bundled"));

  // On a dark surface openai falls back to a glyph, so the digest and intrinsic size of its mark
  // are dropped while the asset version stays that of the bundled mark. The two lines after it
  // show that this depends on both surface and provider: openai keeps its mark on light, gemini on
  // dark.
  const ProviderIconEntry openaiDark = icons.resolveForSurface(QStringLiteral("openai"), true);
  EXPECT_TRUE(openaiDark.usesGenericFallback());
  EXPECT_FALSE(openaiDark.intrinsicSize());
  EXPECT_FALSE(openaiDark.assetDigest());
  EXPECT_EQ(openaiDark.assetVersion(), icons.resolve(QStringLiteral("openai")).assetVersion());
  EXPECT_TRUE(openaiDark.assetVersion().startsWith(QStringLiteral("bundled-sha256-")));
  EXPECT_EQ(openaiDark.accessibleName(), QStringLiteral("OpenAI icon unavailable"));
  EXPECT_FALSE(icons.resolveForSurface(QStringLiteral("openai"), false).usesGenericFallback());
  EXPECT_FALSE(icons.resolveForSurface(QStringLiteral("gemini"), true).usesGenericFallback());

  // The width follows from the entry's ratio: 88.615 / 20 is about 4.43, a wide mark, whereas kofi
  // comes out square.
  EXPECT_NEAR(icons.resolve(QStringLiteral("gemini")).widthForHeight(20), 88.615, 0.001);
  EXPECT_EQ(icons.resolve(QStringLiteral("kofi")).widthForHeight(20), 20);
}

// Where a row plants a second fault, it belongs to a field checked later, so the expected argument
// proves the order of the checks as well as the check itself.
TEST(ConnectorIcons, BrokenEntriesAreRefusedInOrder) {
  using F = ProviderIconEntry::Fields;
  // Passes every check as it stands, so a refusal below comes from the row's change. The untidy
  // display name is used at the end to show how blanks are collapsed.
  const auto valid = [] {
    F f;
    f.providerId = QStringLiteral("acme");
    f.displayName = QStringLiteral("  Acme \t Cloud ");
    f.assetVersion = QStringLiteral("v1");
    return f;
  };
  // The right length and alphabet for a SHA-256 in lowercase hex. The rows break one property at a
  // time: upper case, then 65 characters.
  const QString hex(64, u'a');
  const struct {
    std::function<void(F&)> change;
    const char* argument;
    const char* message;
  } cases[] = {
      {[](F& f) { f.providerId = QStringLiteral("  "); f.displayName.clear(); }, "providerId",
       "Provider icon entries require a non-empty provider id."},
      {[](F& f) { f.displayName = QStringLiteral(" \n "); f.assetLight = QString(); }, "displayName",
       "A provider display name requires non-empty text."},
      {[](F& f) { f.assetLight = QStringLiteral(" "); f.assetVersion.clear(); }, "assetLight",
       "Asset path must be null or a non-empty string."},
      {[](F& f) { f.assetDark = QStringLiteral("https://cdn.example/x.svg"); }, "assetDark",
       "Remote icon downloads are not a blocking registry dependency."},
      {[](F& f) { f.assetVersion = QStringLiteral(" "); f.clearSpaceRatio = 0; }, "assetVersion",
       "Provider icon entries require a non-empty asset version."},
      {[](F& f) { f.clearSpaceRatio = 1.5; f.assetDigest = QStringLiteral("x"); }, "clearSpaceRatio",
       "Clear space must be a ratio greater than 0 and at most 1."},
      {[](F& f) { f.clearSpaceRatio = std::nan(""); }, "clearSpaceRatio",
       "Clear space must be a ratio greater than 0 and at most 1."},
      {[hex](F& f) { f.assetDigest = hex.toUpper(); }, "assetDigest", "Asset digest must be a lowercase hex SHA-256."},
      {[hex](F& f) { f.assetDigest = hex + u'a'; }, "assetDigest", "Asset digest must be a lowercase hex SHA-256."},
  };
  // Starts from a new valid set each time, so one row's damage does not reach the next.
  for (const auto& c : cases) {
    F fields = valid();
    c.change(fields);
    // The entry is built only for its checks; the helper hands back the InvalidArgument, or an
    // empty result if none was thrown.
    const auto error = thrownBy<InvalidArgument>([&] { ProviderIconEntry{fields}; });
    ASSERT_TRUE(error) << c.argument;
    EXPECT_EQ(error->name(), QString::fromUtf8(c.argument));
    EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
  }
  F ok = valid();
  // The upper bound is inclusive: 1 is accepted where 1.5 was refused.
  ok.clearSpaceRatio = 1;
  ok.assetDigest = hex;
  EXPECT_EQ(ProviderIconEntry(ok).displayName(), QStringLiteral("Acme Cloud"));

  // Sizes must be positive and finite, for the width as well as the height: 0 fails in the first
  // call and infinity in the second.
  EXPECT_EQ(thrownBy<InvalidArgument>([] { ProviderIconIntrinsicSize(0, 24); })->name(),
            QStringLiteral("intrinsicSize"));
  EXPECT_TRUE(thrownBy<InvalidArgument>([] { ProviderIconIntrinsicSize(24, INFINITY); }));
  // The entry is valid, so the error comes from the requested height of 0 and names "dimension".
  EXPECT_EQ(thrownBy<InvalidArgument>([] {
              ProviderIconRegistry::standard().resolve(QStringLiteral("github")).widthForHeight(0);
            })->name(),
            QStringLiteral("dimension"));
  EXPECT_EQ(thrownBy<InvalidArgument>([] { ProviderIconRegistry::standard().resolve(QStringLiteral(" ")); })->message(),
            QStringLiteral("Provider icon lookup requires a non-empty id."));
  // Either entry is fine alone; only the registry can see that both are "acme".
  EXPECT_EQ(thrownBy<InvalidArgument>([&] {
              ProviderIconRegistry({ProviderIconEntry(valid()), ProviderIconEntry(valid())});
            })->message(),
            QStringLiteral("Provider icon ids must be unique."));
}

// Same scheme as for the icons, in the order provider id, display name, capabilities, regions,
// connector version, permissions.
TEST(ConnectorManifest, BrokenEntriesAreRefusedInOrder) {
  using F = ProviderConnectorEntry::Fields;
  // Regions and connector version are not set here, so their defaults must already pass the
  // checks; the rows below clear them to provoke the errors.
  const auto valid = [] {
    F f;
    f.providerId = QStringLiteral("acme");
    f.displayName = QStringLiteral("Acme");
    f.capabilities = {ProviderConnectorCapability::health};
    f.permissions = {ProviderPermission::billing};
    return f;
  };
  // For example, the first row also empties the capabilities, yet providerId must be the argument
  // reported. The permissions row has a single fault, as nothing after it is checked in this
  // table.
  const struct {
    std::function<void(F&)> change;
    const char* argument;
    const char* message;
  } cases[] = {
      {[](F& f) { f.providerId = QStringLiteral(" "); f.capabilities.clear(); }, "providerId",
       "Provider connector entries require a non-empty provider id."},
      {[](F& f) { f.displayName.clear(); f.capabilities.clear(); }, "displayName",
       "A provider display name requires non-empty text."},
      {[](F& f) { f.capabilities.clear(); f.regions.clear(); }, "capabilities",
       "Provider connector entries require at least one capability."},
      {[](F& f) { f.regions.clear(); f.connectorVersion.clear(); }, "regions",
       "Provider connector entries require at least one region."},
      {[](F& f) { f.connectorVersion = QStringLiteral(" "); f.permissions.clear(); }, "connectorVersion",
       "Provider connector entries require a non-empty version."},
      {[](F& f) { f.permissions.clear(); }, "permissions",
       "Provider connector entries require at least one explicit permission."},
  };
  for (const auto& c : cases) {
    F fields = valid();
    c.change(fields);
    const auto error = thrownBy<InvalidArgument>([&] { ProviderConnectorEntry{fields}; });
    ASSERT_TRUE(error) << c.argument;
    EXPECT_EQ(error->name(), QString::fromUtf8(c.argument));
    EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
  }
  // As in the registry, uniqueness is checked by the collection, since each entry is valid on its
  // own.
  EXPECT_EQ(thrownBy<InvalidArgument>([&] {
              ProviderConnectorManifest({ProviderConnectorEntry(valid()), ProviderConnectorEntry(valid())});
            })->message(),
            QStringLiteral("Provider connector ids must be unique."));
  // The blank id is refused before any lookup, so a caller's mistake is not taken for an unknown
  // provider.
  EXPECT_EQ(thrownBy<InvalidArgument>([] { ProviderConnectorManifest::standard().get(QStringLiteral("  ")); })->name(),
            QStringLiteral("providerId"));
}

}  // namespace
}  // namespace zelk
