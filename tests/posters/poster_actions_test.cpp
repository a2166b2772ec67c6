// The poster edits as a screen calls them: notices, refreshes, and what
// reaches the file.
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_actions.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "support/async/blocking_wait.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;
using testing::FakeFileDialogs;

// Runs the poster actions against a container in which the asset store and the file dialogs are
// replaced, so a test decides whether a project is open and what the user picks. Each action is
// waited for, then judged by its result, by the notice shown in the window, and by the document
// read again through the provider. The fake dialogs are shared with the container, so an answer
// has to be set before the action that asks for it.
class PosterActionsTest : public ::testing::Test {
 protected:
  PosterActionsTest() { new NoticeHost(&m_window); }

  // A null store is a valid argument here and stands for having no project open.
  std::unique_ptr<ProviderContainer> containerWith(std::shared_ptr<AssetPosterStore> store) {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        assetPosterStoreProvider.overrideWithValue(std::move(store)),
        fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(m_dialogs))});
  }
  std::shared_ptr<AssetPosterStore> store() {
    return std::make_shared<AssetPosterStore>(m_root.path() + QStringLiteral("/assets"), [] { return 42; });
  }
  // Gives an empty text both when there is no notice and when the notice itself is empty, so the
  // two cannot be told apart by this helper.
  QString notice() const {
    ZelkNotice* current = NoticeHost::of(&m_window)->current();
    return current == nullptr ? QString() : current->findChild<QLabel*>()->text();
  }

  QTemporaryDir m_root;
  QWidget m_window;
  std::shared_ptr<FakeFileDialogs> m_dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(PosterActionsTest, WithoutAProjectNothingIsWritten) {
  auto container = containerWith(nullptr);
  const PosterActions actions(*container, &m_window, QStringLiteral("p1"));
  EXPECT_FALSE(blockingWait(actions.setField(QStringLiteral("subtitle"), QStringLiteral("x"))));
  EXPECT_EQ(notice(), QStringLiteral("No project is open."));
  EXPECT_FALSE(QFile::exists(m_root.path() + QStringLiteral("/assets")));
  // Reading without a project yields the empty document instead of an error.
  EXPECT_EQ(blockingWait(container->future(posterDocumentProvider(QStringLiteral("p1")))),
            PosterDocument::empty());
}

TEST_F(PosterActionsTest, PickReportsFailuresKeepsTheImageAndCancelSaysNothing) {
  auto container = containerWith(store());
  const PosterActions actions(*container, &m_window, QStringLiteral("p1"));
  const QString png = m_root.path() + QStringLiteral("/a.png");
  // The content is just three letters, so the pick succeeds without the file being a readable
  // picture.
  writeTextFile(png, "png");
  m_dialogs->answer(png);
  EXPECT_TRUE(blockingWait(actions.pickImage(QStringLiteral("cover"))));
  ASSERT_EQ(m_dialogs->fileRequests.size(), 1U);
  ASSERT_EQ(m_dialogs->fileRequests[0].size(), 1U);
  EXPECT_EQ(m_dialogs->fileRequests[0][0].label, QStringLiteral("Images"));
  // Read through the provider after the pick, so this also shows that the document was refreshed.
  // The value is kept to compare with after the failure below.
  const std::optional<QString> kept =
      blockingWait(container->future(posterDocumentProvider(QStringLiteral("p1")))).image(QStringLiteral("cover"));
  ASSERT_TRUE(kept);

  // This file is never created; the pick is refused for its extension, and the cover chosen before
  // must stay.
  m_dialogs->answer(m_root.path() + QStringLiteral("/typed.bmp"));
  EXPECT_FALSE(blockingWait(actions.pickImage(QStringLiteral("cover"))));
  EXPECT_EQ(notice(), QStringLiteral("Could not save the poster: Unsupported image extension: .bmp"));
  EXPECT_EQ(blockingWait(container->future(posterDocumentProvider(QStringLiteral("p1")))).image(QStringLiteral("cover")),
            kept);

  // Replaces the error left by the previous step with an empty text; otherwise the last check
  // could not show that cancelling is silent.
  NoticeHost::of(&m_window)->show(QString());
  m_dialogs->answer(std::nullopt);
  EXPECT_FALSE(blockingWait(actions.pickImage(QStringLiteral("cover"))));
  EXPECT_EQ(notice(), QString());
}

}  // namespace
}  // namespace zelk
