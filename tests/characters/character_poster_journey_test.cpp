// A user's way through the desktop shell to a character's poster: edit it in
// place, restart the app, find it all again, and undo the last core edit.
#include "character_session_fixture.h"
#include "features/character/presentation/character_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "support/fake_file_dialogs.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace zelk::testing {
namespace {

// Drives the real shell with mouse and keyboard and replaces only the file dialogs. openPoster()
// reaches a poster through the explorer, type() and in() edit and look up its parts, and the test
// then compares the widgets with the stored character. Edits take effect asynchronously, so each
// step waits for its result before the next one. Widgets have to be looked up again after the
// restart, because the earlier pointers belong to the previous run.
class CharacterPosterJourneyTest : public CharacterSessionTest {
 protected:
  // Called for the first start and again for the restart; both containers receive the same dialogs
  // object.
  std::vector<ProviderOverride> fakes() {
    return {fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs))};
  }

  // The poster of the character selected in the explorer.
  CharacterPoster* openPoster(const QString& id) {
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
    QWidget* row = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (row = find(QStringLiteral("explorer-row-") + id)) != nullptr; }));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    CharacterPosterView* view = nullptr;
    // The view may exist before its character has loaded, so it also has to be visible and hold a
    // poster.
    EXPECT_TRUE(waitUntil([&] {
      view = find<CharacterPosterView>(QStringLiteral("character-overview-poster"));
      return view != nullptr && view->isVisible() && view->poster() != nullptr;
    }));
    return view != nullptr ? view->poster() : nullptr;
  }

  template <typename T>
  static T* in(CharacterPoster* poster, const QString& name) {
    return poster->stack()->findChild<T*>(name);
  }

  // Return commits the edit. The text's editor must be a single-line QLineEdit, since the cast
  // result is used directly.
  static void type(PosterText* text, const QString& typed) {
    text->startEditing();
    auto* line = qobject_cast<QLineEdit*>(text->editor());
    line->setText(typed);
    QTest::keyClick(line, Qt::Key_Return);
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(CharacterPosterJourneyTest, EditsSurviveARestartAndUndoReachesOnlyTheCoreFields) {
  openNewProject(fakes());
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPoster* poster = openPoster(id);
  ASSERT_NE(poster, nullptr);

  type(in<PosterText>(poster, QStringLiteral("poster-core-name")), QStringLiteral("Eve"));
  // The next edit starts from the character the poster shows.
  ASSERT_TRUE(waitUntil([&] {
    return in<PosterText>(poster, QStringLiteral("poster-core-name"))->value() == QLatin1String("Eve");
  }));
  type(in<PosterText>(poster, QStringLiteral("poster-core-height")), QStringLiteral("181 cm"));
  // Waits on the stored character rather than the widget, so the edit is known to be saved.
  ASSERT_TRUE(waitUntil([&] { return character(id).heightCm == 181.0; }));
  auto* swatch = in<PosterSwatch>(poster, QStringLiteral("poster-swatch-palette.2"));
  type(swatch->colourText(), QStringLiteral("#112233"));
  ASSERT_TRUE(waitUntil([&] { return swatch->colour().has_value(); }));
  const QString picture = m_root.path() + QStringLiteral("/in/emblem.png");
  // QImage::save() does not create folders, so the directory has to exist first.
  QDir().mkpath(QFileInfo(picture).path());
  QImage(24, 24, QImage::Format_RGB32).save(picture);
  // The answer is set before the click, because the click is what asks for a file.
  dialogs->answer(picture);
  auto* emblem = in<PosterImageSlot>(poster, QStringLiteral("poster-slot-emblem"));
  QTest::mouseClick(emblem, Qt::LeftButton, {}, emblem->rect().center());
  ASSERT_TRUE(waitUntil([&] { return emblem->imagePath().has_value(); }));

  restartWithCharacters(fakes());
  open(package.projectId());
  poster = openPoster(id);
  ASSERT_NE(poster, nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return in<PosterSwatch>(poster, QStringLiteral("poster-swatch-palette.2"))->colour() == QColor(0x11, 0x22, 0x33) &&
           in<PosterImageSlot>(poster, QStringLiteral("poster-slot-emblem"))->imagePath().has_value();
  }));
  EXPECT_EQ(in<PosterText>(poster, QStringLiteral("poster-core-name"))->value(), QStringLiteral("Eve"));
  // The poster displays the height in capitals, although "181 cm" was typed.
  EXPECT_EQ(in<PosterText>(poster, QStringLiteral("poster-core-height"))->shownText(), QStringLiteral("181 CM"));

  // Keyboard shortcuts depend on the active window, so the test waits for activation before
  // sending Ctrl+Z.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  auto* height = in<PosterText>(poster, QStringLiteral("poster-core-height"));
  // The palette and emblem were edited after the height, yet one undo takes back the height, which
  // was the last core edit. It had no value before, so the poster shows a dash.
  ASSERT_TRUE(waitUntil([&] { return height->shownText() == QStringLiteral("\u2014"); }));
  EXPECT_EQ(character(id).heightCm, std::nullopt);
  // The name was changed before the height, so a single undo must not reach it.
  EXPECT_EQ(in<PosterText>(poster, QStringLiteral("poster-core-name"))->value(), QStringLiteral("Eve"));
  EXPECT_EQ(in<PosterSwatch>(poster, QStringLiteral("poster-swatch-palette.2"))->colour(), QColor(0x11, 0x22, 0x33));
  EXPECT_TRUE(in<PosterImageSlot>(poster, QStringLiteral("poster-slot-emblem"))->imagePath().has_value());
}

}  // namespace
}  // namespace zelk::testing
