// The refusal text for an action the platform cannot do, and the built-in
// set that lets every desktop action through.
#include "core/state/provider_container.h"
#include "features/settings/application/platform_providers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Checks a capability set from both sides, permitting and refusing. The set read from the provider
// container must support the three capabilities listed and let require return quietly, while one
// built by hand without the file system must refuse. The refusal sentence joins the set's label,
// the action name passed by the caller and the capability's readable name, and the same text must
// come back from unsupportedMessageFor and in the thrown error.
TEST(PlatformCapabilities, TheDesktopSetAllowsCreatingAndMovingProjects) {
  ProviderContainer container;
  const PlatformCapabilitySet set = container.read(platformCapabilitiesProvider);
  EXPECT_EQ(set.platformLabel(), QStringLiteral("Desktop"));
  for (PlatformCapability capability : {PlatformCapability::localFileSystem, PlatformCapability::projectSqliteDatabase,
                                        PlatformCapability::readOnlySqlite}) {
    EXPECT_TRUE(set.supports(capability)) << toString(capability).toStdString();
  }
  EXPECT_NO_THROW(set.require(PlatformCapability::localFileSystem, QStringLiteral("Membuat proyek baru")));
  EXPECT_NO_THROW(set.require(PlatformCapability::localFileSystem, QStringLiteral("Memindahkan proyek")));
}

TEST(PlatformCapabilities, AMissingFileSystemRefusesWithThePlatformsOwnLabel) {
  const PlatformCapabilitySet web({PlatformCapability::projectSqliteDatabase}, QStringLiteral("Web"));
  const QString expected = QStringLiteral(
      "Web belum mendukung \"Memindahkan proyek\" (Local file system belum tersedia di platform ini). Gunakan "
      "aplikasi desktop (Windows/macOS/Linux) untuk aksi ini.");
  EXPECT_FALSE(web.supports(PlatformCapability::localFileSystem));
  EXPECT_EQ(web.unsupportedMessageFor(PlatformCapability::localFileSystem, QStringLiteral("Memindahkan proyek")),
            expected);
  try {
    web.require(PlatformCapability::localFileSystem, QStringLiteral("Memindahkan proyek"));
    // Reached only if require returns. Without it a require that lets the action through would
    // skip the catch block and the test would pass.
    FAIL() << "require did not throw";
  } catch (const UnsupportedPlatformCapabilityError& error) {
    EXPECT_EQ(error.message(), expected);
    EXPECT_EQ(error.toString(), QStringLiteral("UnsupportedPlatformCapabilityError: ") + expected);
  }
  EXPECT_EQ(toString(PlatformCapability::readOnlySqlite), QStringLiteral("PlatformCapability.readOnlySqlite"));
}

}  // namespace
}  // namespace zelk
