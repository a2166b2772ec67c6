// The worldbuilding posters: the picture slots whose pictures live in the
// faction's and era's rows, the lore poster's summary, the faction poster's
// own texts, and the era band.
#include "core/async/completer.h"
#include "features/bible/data/bible_repositories.h"
#include "features/bible/presentation/faction_poster_view.h"
#include "features/bible/presentation/lore_poster_view.h"
#include "features/bible/presentation/timeline_era_band.h"
#include "features/bible/presentation/timeline_poster_view.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_images.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "world_poster_fixture.h"

#include <map>

namespace zelk::testing {
namespace {

using PendingRead = Completer<std::optional<QString>>;

// This wraps a future in the Task type that a slot's read function returns. The future is taken by
// value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::optional<QString>> awaitRead(SharedFuture<std::optional<QString>> future) {
  co_return co_await future;
}

// Two kinds of slot are built here. heldSlot gives one whose lookups wait until the test completes
// them, which lets the test choose the order of answers; bannerOf gives one that works on the real
// faction row.
class WorldImageSlotTest : public WorldPosterProjectTest {
 protected:
  // A read the test completes, one queue per entity id.
  WorldPosterImageSlot::Read heldRead() {
    // Each lookup adds a completer to the queue of its id, and the queued copy completes the very
    // future the slot is waiting for. The lambda is not a coroutine itself, so its captures are
    // needed only during the call.
    return [this](std::shared_ptr<ProjectSession>, QString id) {
      const PendingRead read;
      reads[id].push_back(read);
      return awaitRead(read.future());
    };
  }
  // The co_return is never reached, but it makes the function a coroutine. The error is therefore
  // raised when the task is awaited and not at the call.
  static QCoro::Task<QString> refuse(std::shared_ptr<ProjectSession>, QString, QString) {
    throw StateError(QStringLiteral("not in this test"));
    co_return QString();
  }
  WorldPosterImageSlot* heldSlot(const QString& id, QWidget* parent) {
    return new WorldPosterImageSlot(*container, parent, QStringLiteral("faction-banner"),
                                    QStringLiteral("Banner image"), id, heldRead(), refuse, parent);
  }
  WorldPosterImageSlot* bannerOf(const QString& id) {
    // The read and import functions come as a pair for the faction table, so the slot looks up and
    // replaces the same column.
    const WorldPosterImageOperations images = WorldPosterImageOperations::faction(*container);
    return show(new WorldPosterImageSlot(*container, nullptr, QStringLiteral("faction-banner"),
                                         QStringLiteral("Banner image"), id, images.read, images.import));
  }
  // Events are drained first so that a completed lookup can reach the slot. Both the outer path
  // and the inner slot's path must agree, and nullopt asks for both to be empty.
  static bool settled(WorldPosterImageSlot* slot, std::optional<QString> path) {
    drainEvents();
    return slot->shownPath() == path && slot->slot()->imagePath() == path;
  }
  // A faction without a picture gives a value equal to QString(), since Qt treats null and empty
  // strings as equal in comparisons.
  QString stored(const QString& id) {
    return query(*package, QStringLiteral("SELECT image_path FROM factions WHERE asset_id = '%1';").arg(id));
  }

  // The position in a queue is the order of the lookups for that id, whichever slot made them.
  std::map<QString, std::vector<PendingRead>> reads;
};

TEST_F(WorldImageSlotTest, EachSlotShowsOnlyItsLatestLookupsPicture) {
  const QString flag = picture(QStringLiteral("flag.png"));
  const QString crest = picture(QStringLiteral("crest.png"), Qt::red);
  auto* pair = show(new QWidget);
  WorldPosterImageSlot* first = heldSlot(QStringLiteral("f1"), pair);
  WorldPosterImageSlot* second = heldSlot(QStringLiteral("f2"), pair);
  // Building a slot starts exactly one lookup, without any further call.
  ASSERT_EQ(reads[QStringLiteral("f1")].size(), 1u);
  ASSERT_EQ(reads[QStringLiteral("f2")].size(), 1u);

  // The reads complete in the opposite order.
  reads[QStringLiteral("f2")][0].complete(crest);
  // Only the lookup for f2 has been answered, so the first slot must still be empty: an answer
  // belongs to the slot that asked.
  EXPECT_TRUE(settled(second, crest));
  EXPECT_TRUE(settled(first, std::nullopt));
  reads[QStringLiteral("f1")][0].complete(flag);
  EXPECT_TRUE(settled(first, flag));
  EXPECT_TRUE(settled(second, crest));

  // Another id clears the picture at once; a lookup overtaken by a newer
  // one leaves the slot alone.
  first->setEntityId(QStringLiteral("f2"));
  // No events are drained before these two checks, so the clearing has to happen inside
  // setEntityId itself.
  EXPECT_EQ(first->shownPath(), std::nullopt);
  EXPECT_EQ(first->slot()->imagePath(), std::nullopt);
  first->setEntityId(QStringLiteral("f3"));
  // Entry 0 for f2 was the second slot's own lookup, so entry 1 is the one the first slot started
  // before it moved on to f3. Its late answer must not be shown under the new id.
  reads[QStringLiteral("f2")][1].complete(crest);
  EXPECT_TRUE(settled(first, std::nullopt));
  // The same id again does not look up again.
  first->setEntityId(QStringLiteral("f3"));
  // A count of one shows that repeating the id started no second lookup.
  ASSERT_EQ(reads[QStringLiteral("f3")].size(), 1u);
  // A stored path whose file is gone shows the empty slot.
  QFile::remove(flag);
  reads[QStringLiteral("f3")][0].complete(flag);
  EXPECT_TRUE(settled(first, std::nullopt));
}

TEST_F(WorldImageSlotTest, PickingImportsIntoTheRowAndAFailureKeepsThePicture) {
  addFaction(QStringLiteral("f1"));
  WorldPosterImageSlot* banner = bannerOf(QStringLiteral("f1"));
  EXPECT_TRUE(settled(banner, std::nullopt));
  // The prefix appears while a picture can be picked. The test without a project checks that it
  // goes away.
  EXPECT_EQ(banner->slot()->toolTip(), QStringLiteral("Add image: Banner image"));

  // Cancelled: nothing asked of the row, nothing said.
  dialogs->answer(std::nullopt);
  QTest::mouseClick(banner->slot(), Qt::LeftButton);
  drainEvents();
  // The one request proves that the picker did open, so the empty row and the missing notice come
  // from the cancelled choice and not from a click that went nowhere.
  EXPECT_EQ(dialogs->fileRequests.size(), 1u);
  EXPECT_EQ(stored(QStringLiteral("f1")), QString());
  EXPECT_EQ(screen->notice(), QString());

  // The suffix is in capitals on purpose: the stored name ends in .png, so the import puts it in
  // lower case.
  dialogs->answer(picture(QStringLiteral("Flag.PNG")));
  QTest::mouseClick(banner->slot(), Qt::LeftButton);
  const QString first =
      package->assetsDirectory() + QStringLiteral("/faction_images/f1_1735689600000007.png");
  // settled runs on every poll and drains the events that bring the import's result back to the
  // slot.
  ASSERT_TRUE(waitUntil([&] { return settled(banner, first); }));
  EXPECT_EQ(stored(QStringLiteral("f1")), first);
  EXPECT_FALSE(QFile::exists(posterFile(QStringLiteral("f1")))) << "the poster document is not touched";

  // A picked file removed before it could be copied.
  const QString vanished = picture(QStringLiteral("vanished.png"));
  // The file is created first and then removed, so the picker returns a well-formed path that the
  // copy step cannot find.
  QFile::remove(vanished);
  dialogs->answer(vanished);
  QTest::mouseClick(banner->slot(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !screen->notice().isEmpty(); }));
  EXPECT_EQ(screen->notice(), QStringLiteral("Image import failed: Source image does not exist: ") + vanished);
  // After the failed import neither the widget nor the row may have moved away from the first
  // picture.
  EXPECT_TRUE(settled(banner, first));
  EXPECT_EQ(stored(QStringLiteral("f1")), first);
}

TEST_F(WorldImageSlotTest, WithoutAProjectTheSlotIsEmptyAndOffersNoPick) {
  addFaction(QStringLiteral("f1"));
  // A picture is waiting in the fake picker and is never taken. Had the picker opened, the request
  // list checked at the end would not be empty.
  dialogs->answer(picture(QStringLiteral("flag.png")));
  // The import is called directly, so it leaves no picker request behind. In this test the local
  // stored hides the fixture's function of that name.
  const QString stored = blockingWait(WorldPosterImageOperations::faction(*container).import(
      session, QStringLiteral("f1"), picture(QStringLiteral("flag.png"))));
  WorldPosterImageSlot* banner = bannerOf(QStringLiteral("f1"));
  ASSERT_TRUE(waitUntil([&] { return settled(banner, stored); }));

  // The fixture's own reference is dropped before closing, so that the test does not hold on to
  // the session.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  // This slot was built while the project was open, so it has to react to the closing itself.
  EXPECT_EQ(banner->slot()->toolTip(), QStringLiteral("Banner image")) << "the pick action is withdrawn";
  // A new slot finds no project: no lookup, no picture, no picker.
  WorldPosterImageSlot* closed = bannerOf(QStringLiteral("f1"));
  EXPECT_TRUE(settled(closed, std::nullopt));
  QTest::mouseClick(closed->slot(), Qt::LeftButton);
  drainEvents();
  EXPECT_TRUE(dialogs->fileRequests.empty());
  // This leaves the fixture with an open session again, as it was before the test.
  session = open(projectId());
}

class WorldPosterViewTest : public WorldPosterProjectTest {};

TEST_F(WorldPosterViewTest, TheLoreSummaryFillsTheFirstSectionUntilTheUserWritesThere) {
  // The summary is passed in as a fallback for the first section. It is shown there but does not
  // become one of the poster's saved texts.
  auto* lore = show(new LorePosterView(*container, QStringLiteral("l1"), QStringLiteral("Old Songs"),
                                       QStringLiteral("Sung at every harbour")));
  PosterText* first = text(lore, QStringLiteral("text.1"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(waitUntil([&] { return first->value() == QStringLiteral("Sung at every harbour"); }));
  drainEvents();
  EXPECT_FALSE(QFile::exists(posterFile(QStringLiteral("l1")))) << "the summary is not saved";

  type(first, QStringLiteral("Written by the user"));
  // Written on a worker: there once the poster's turn has run.
  const QString file = posterFile(QStringLiteral("l1"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(file) && readTextFile(file).contains("Written by the user"); }));
  // The file and the widget are awaited separately, because the text on disk does not yet prove
  // what the field shows.
  ASSERT_TRUE(waitUntil([&] { return first->value() == QStringLiteral("Written by the user"); }));

  // Typing nothing removes the key text.1 from the file instead of storing an empty text. That is
  // what lets the summary come back; a stored empty string would count as the user's own words.
  type(first, QString());
  ASSERT_TRUE(waitUntil([&] { return !readTextFile(file).contains("text.1"); }));
  ASSERT_TRUE(waitUntil([&] { return first->value() == QStringLiteral("Sung at every harbour"); }));

  // Without a summary the section shows its hint.
  auto* bare = show(new LorePosterView(*container, QStringLiteral("l2"), QStringLiteral("Quiet"), QString()));
  drainEvents();
  // An empty summary counts as none, so the field shows its hint and not a blank text.
  EXPECT_TRUE(text(bare, QStringLiteral("text.1"))->showsHint());
}

TEST_F(WorldPosterViewTest, TheFactionPostersTextsAreItsOwnNotTheFactionsColumns) {
  addFaction(QStringLiteral("f1"));
  // The whole row is kept as it was before the edit, so the comparison further down notices a
  // change in any column and not just in the one with the same name.
  const QString row = query(*package, QStringLiteral("SELECT * FROM factions;"));
  auto* faction = show(new FactionPosterView(*container, QStringLiteral("f1"), QStringLiteral("Salt Guild")));
  ASSERT_NE(faction->banner(), nullptr);
  EXPECT_EQ(faction->banner()->entityId(), QStringLiteral("f1"));
  PosterText* ideology = text(faction, QStringLiteral("ideology"));
  ASSERT_NE(ideology, nullptr);
  EXPECT_TRUE(ideology->showsHint()) << "the column's text is not copied in";

  type(ideology, QStringLiteral("Every harbour pays"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(posterFile(QStringLiteral("f1"))); }));
  // The comparison covers the complete document: only the edited field is listed, and images stays
  // empty because the banner's path lives in the faction's row.
  EXPECT_EQ(readTextFile(posterFile(QStringLiteral("f1"))),
            "{\n  \"version\": 1,\n  \"fields\": {\n    \"ideology\": \"Every harbour pays\"\n  },\n  \"images\": {}\n}");
  EXPECT_EQ(query(*package, QStringLiteral("SELECT * FROM factions;")), row);

  // The banner lives in the poster's graphics proxy; its notice still
  // reaches the window.
  const QString vanished = picture(QStringLiteral("vanished.png"));
  QFile::remove(vanished);
  dialogs->answer(vanished);
  QTest::mouseClick(faction->banner()->slot(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !screen->notice().isEmpty(); }));
  EXPECT_EQ(screen->notice(), QStringLiteral("Image import failed: Source image does not exist: ") + vanished);
}

TEST_F(WorldPosterViewTest, TheEraBandSizesItsCardsAndSwitchesEras) {
  // Cards share the width left after gaps of 12, held between 220 and 320. Three cards in 1000
  // give (1000 - 24) / 3 = 325.3, cut to 320. Six give 940 / 6 = 156.7, raised to 220. Four give
  // 964 / 4 = 241, which stands. Zero cards give the upper limit instead of dividing by zero.
  EXPECT_EQ(TimelineEraBand::cardWidth(3, 1000), 320) << "325.3 clamped";
  EXPECT_EQ(TimelineEraBand::cardWidth(6, 1000), 220);
  EXPECT_EQ(TimelineEraBand::cardWidth(0, 1000), 320);
  EXPECT_EQ(TimelineEraBand::cardWidth(4, 1000), 241);

  // The labels are optional, so a case can tell a missing label from one that is there but blank.
  const auto era = [](const char* id, std::optional<QString> start, std::optional<QString> end) {
    TimelineEraModel model;
    model.id = QString::fromLatin1(id);
    model.name = QStringLiteral("Era ") + model.id;
    model.startLabel = std::move(start);
    model.endLabel = std::move(end);
    return model;
  };
  // Labels are trimmed, and a blank one counts as missing. When both are missing the fixed text
  // appears; when one is missing the dash keeps its spaces, so " Dawn " without an end becomes
  // "Dawn", a space, the dash and a space.
  const struct {
    TimelineEraModel era;
    QString range;
  } ranges[] = {
      {era("a", QStringLiteral(" Dawn "), std::nullopt), QStringLiteral("Dawn \u2013 ")},
      {era("b", std::nullopt, std::nullopt), QStringLiteral("No dates yet")},
      {era("c", QStringLiteral("  "), QString()), QStringLiteral("No dates yet")},
      {era("d", std::nullopt, QStringLiteral("Year 9 ")), QStringLiteral(" \u2013 Year 9")},
      {era("e", QStringLiteral("Year 1"), QStringLiteral("Year 2")), QStringLiteral("Year 1 \u2013 Year 2")},
      {era("f", QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("x \u2013 y")},
  };
  std::vector<TimelineEraModel> eras;
  for (const auto& c : ranges) {
    EXPECT_EQ(TimelineEraBand::range(c.era), c.range) << c.era.id.toStdString();
    // The cases double as the eras of the bands below, which is why there must be at least six of
    // them.
    eras.push_back(c.era);
  }

  QStringList picked;
  const auto onEra = [&picked](QString id) { picked << id; };
  // The two counts hit the two limits of the card width: three cards reach the upper one and six
  // the lower one.
  for (const auto& [count, width] : {std::pair{3, 320}, std::pair{6, 220}}) {
    SCOPED_TRACE(count);
    auto* band = show(new TimelineEraBand({eras.begin(), eras.begin() + count}, QStringLiteral("b"), onEra));
    // The size is set before the events run, so the cards are laid out for a width of 1000.
    band->resize(1000, 140);
    drainEvents();
    for (int i = 0; i < count; ++i) {
      auto* card = band->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-") + eras[std::size_t(i)].id);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->width(), width);
      // The step from card to card is the width plus the gap of 12. With six cards the last starts
      // at 5 * 232 = 1160, so cards keep their minimum width even when they run past the band's
      // 1000.
      EXPECT_EQ(card->x(), i * (width + 12));
      // Era b is the second of the list, so only index 1 may be marked.
      EXPECT_EQ(card->isSelectedEra(), i == 1);
    }
  }
  // The shown era's card calls back too, and stays the selected one.
  auto* shown = show(new TimelineEraBand(eras, QStringLiteral("b"), onEra))
                    ->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-b"));
  // A checkable button would normally switch off on the second click. The card of the shown era
  // has to stay checked and still report both clicks.
  shown->click();
  shown->click();
  EXPECT_TRUE(shown->isChecked());
  show(new TimelineEraBand(eras, QStringLiteral("b"), onEra))
      ->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-e"))
      ->click();
  EXPECT_EQ(picked, (QStringList{"b", "b", "e"}));
}

TEST_F(WorldPosterViewTest, TheEraPosterShowsItsBandAndItsOwnPicture) {
  addEra(QStringLiteral("e1"), QStringLiteral("Dawn"), 0);
  addEra(QStringLiteral("e2"), QStringLiteral("Dusk"), 1);
  // The picture is stored for Dusk before the poster is built, so the poster has to find it by its
  // own lookup.
  const QString stored = blockingWait(WorldPosterImageOperations::era(*container).import(
      session, QStringLiteral("e2"), picture(QStringLiteral("dusk.png"))));
  const auto eras = BibleTimelineRepository(session->database()).listEras(projectId());
  QStringList picked;
  // eras[1] is Dusk, which has order index 1; the picture expected next was stored under its id.
  auto* poster = show(new TimelinePosterView(*container, eras[1], eras, [&picked](QString id) { picked << id; }));
  ASSERT_NE(poster->eraImage(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return poster->eraImage()->shownPath() == stored; }));
  EXPECT_EQ(poster->eraImage()->slot()->slotId(), QStringLiteral("era-image"));
  auto* selected = poster->band()->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-e2"));
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->isSelectedEra());
  poster->band()->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-e1"))->click();
  // Only the click is reported: building the poster with Dusk selected must not call back.
  EXPECT_EQ(picked, QStringList{QStringLiteral("e1")});
}

}  // namespace
}  // namespace zelk::testing
