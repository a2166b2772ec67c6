// The bible's repositories and the creation of lore entities and factions
// over a real project database.
#include "core/errors.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/bible/data/bible_repositories.h"
#include "story/story_fixture.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

// Checks how the bible's rows are ordered, compared, validated and written, against the database
// that the story fixture provides. Tests seed rows with plain SQL under project 'p1', so reads are
// tried on input that the repositories did not write themselves. They then call a repository or a
// creation service and read the columns back as joined text. Faction creation is a static call,
// while lore creation goes through a member built on the fixture's clock.
class BibleTest : public StoryDatabaseTest {
 protected:
  // The content is padded with spaces on purpose: the catalog test expects ' body ' to come out as
  // the summary "body".
  void addEntry(const QString& id, const QString& title, const QString& type = QStringLiteral("lore"),
                const QString& tags = QStringLiteral("[]")) {
    exec(QStringLiteral("INSERT INTO bible_entries (id, project_id, type, title, content, tags_json, created_at, "
                        "updated_at) VALUES (?, 'p1', ?, ?, ' body ', ?, 0, 0)"),
         {id, type, title, tags});
  }
  // A table name cannot be bound as an SQL parameter, so it is put into the text, while id and
  // name are bound. It fits only tables that have these three columns and let the others default.
  void addNamed(const QString& table, const QString& id, const QString& name) {
    exec(QStringLiteral("INSERT INTO %1 (asset_id, project_id, name) VALUES (?, 'p1', ?)").arg(table), {id, name});
  }
  CreateLoreEntityService lore{clock};
};

TEST_F(BibleTest, EntriesAreListedByTitleWithTheirTagsAndAnUnknownTypeFailsTheListing) {
  addEntry(QStringLiteral("e1"), QStringLiteral("b"));
  // The titles go in as b, A, a, so the expected "Aab" cannot come from insertion order.
  addEntry(QStringLiteral("e2"), QStringLiteral("A"), QStringLiteral("species"), QStringLiteral("[\"x\",\"y\"]"));
  addEntry(QStringLiteral("e3"), QStringLiteral("a"));
  const std::vector<BibleEntry> entries = BibleRepository(database).listEntries(kProject);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].title + entries[1].title + entries[2].title, QStringLiteral("Aab"));
  EXPECT_EQ(entries[0].type, BibleEntryType::species);
  EXPECT_EQ(entries[0].tags, (QStringList{"x", "y"}));
  EXPECT_TRUE(entries[1].tags.isEmpty());

  // The second entry listed is e3, titled "a", which is why the check below reads that id. Its
  // tags are stored as a JSON array and its status by name, joined as ["t"]whatIf.
  BibleEntry changed = entries[1];
  changed.tags = {QStringLiteral("t")};
  changed.canonStatus = CanonStatus::whatIf;
  BibleRepository(database).saveEntry(changed);
  EXPECT_EQ(text(QStringLiteral("SELECT tags_json || canon_status FROM bible_entries WHERE id = 'e3'")),
            QStringLiteral("[\"t\"]whatIf"));

  // "Lore" differs from the accepted "lore" only in case. The one bad row makes the whole listing
  // throw; it is not skipped.
  addEntry(QStringLiteral("e4"), QStringLiteral("c"), QStringLiteral("Lore"));
  EXPECT_THROW(BibleRepository(database).listEntries(kProject), FormatException);
}

TEST_F(BibleTest, ErasAndFactionsAreSavedWhole) {
  exec(QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, description, order_index, start_label, "
                      "image_path) VALUES ('era', 'p1', 'Dawn', 'first', 3, 'year 0', '/img.png')"));
  BibleTimelineRepository eras(database);
  const TimelineEraModel era = eras.listEras(kProject).at(0);
  // In SQL, joining text with NULL gives NULL, so both labels pass through coalesce. The unset end
  // label then reads as 'null' and would show up if the save turned it into an empty string.
  const QString before = QStringLiteral("SELECT name || description || coalesce(start_label, 'null') || "
                                        "coalesce(end_label, 'null') || image_path FROM timeline_eras");
  const QString row = text(before);
  // Only the order index changes, from 3 to 7. The other columns are written from the model too,
  // so anything the model lost would alter the joined text.
  eras.saveEra(era.copyWith(7));
  EXPECT_EQ(text(before), row);
  EXPECT_EQ(text(QStringLiteral("SELECT order_index FROM timeline_eras")), "7");

  FactionRepository factions(database);
  factions.save({QStringLiteral("f1"), kProject, QStringLiteral("Guild"), QStringLiteral("d"), QStringLiteral("i"),
                 QStringLiteral("s"), QStringLiteral("h"), QStringLiteral("/f.png")});
  // The same id replaces the row and merges nothing: "d", "s", "h" and the image path become
  // empty. They must be stored as empty text, since a NULL would void the joined string, and a
  // second row would add a comma to it.
  factions.save({QStringLiteral("f1"), kProject, QStringLiteral("Guild 2"), QString(), QStringLiteral("i2"), QString(),
                 QString(), QString()});
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(name || '|' || description || '|' || ideology || '|' || status "
                                "|| '|' || headquarters || '|' || image_path) FROM factions")),
            QStringLiteral("Guild 2||i2|||"));
}

TEST_F(BibleTest, FactionNamesCompareTrimmedAndIgnoringCaseButNotInnerSpaces) {
  // This stored name has two inner spaces. " the guild " is trimmed and matched without regard to
  // case, yet it still finds nothing until f2 is added with a single space.
  addNamed(QStringLiteral("factions"), QStringLiteral("f1"), QStringLiteral("The  Guild"));
  FactionRepository factions(database);
  EXPECT_FALSE(factions.findByName(kProject, QStringLiteral(" the guild ")).has_value());
  addNamed(QStringLiteral("factions"), QStringLiteral("f2"), QStringLiteral("The Guild"));
  EXPECT_EQ(factions.findByName(kProject, QStringLiteral(" the guild "))->assetId, QStringLiteral("f2"));

  // The message quotes the stored spelling, not the typed one.
  EXPECT_EQ(failureOf<StateError>([&] { CreateFactionService::create(database, QStringLiteral("the guild"), kProject); }),
            QStringLiteral("Faction already exists: The Guild"));
  EXPECT_EQ(failureOf<ArgumentError>([&] { CreateFactionService::create(database, QStringLiteral("  "), kProject); }),
            QStringLiteral("must not be blank"));
  // A character of the same name does not block a faction, unlike in the lore catalog. The name is
  // trimmed, but the ideology keeps its spaces.
  exec(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c', 'p1', 'Wardens')"));
  const FactionModel made =
      CreateFactionService::create(database, QStringLiteral(" Wardens "), kProject, QStringLiteral(" keep "));
  EXPECT_EQ(made.name, QStringLiteral("Wardens"));
  EXPECT_EQ(made.ideology, QStringLiteral(" keep "));
  EXPECT_EQ(count(QStringLiteral("assets")), 0) << "a faction made here has no asset row";
}

TEST_F(BibleTest, TheCatalogListsEveryKindInOrderAndBlocksTakenNames) {
  addEntry(QStringLiteral("e1"), QStringLiteral("Old Song"));
  // A title of blanks only stays out of the catalog expected below.
  addEntry(QStringLiteral("e2"), QStringLiteral("  "));
  exec(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography) "
                      "VALUES ('c', 'p1', 'Ada', ' sails ')"));
  exec(QStringLiteral("INSERT INTO environments (asset_id, project_id, name, description) "
                      "VALUES ('en', 'p1', 'Harbour', ' wet ')"));
  // The faction's summary is taken from its ideology, so the description must not turn up.
  exec(QStringLiteral("INSERT INTO factions (asset_id, project_id, name, description, ideology) "
                      "VALUES ('f', 'p1', 'Guild', 'not shown', ' trade ')"));
  addNamed(QStringLiteral("species"), QStringLiteral("s"), QStringLiteral("Dragon"));
  addNamed(QStringLiteral("technologies"), QStringLiteral("t"), QStringLiteral("Loom"));
  addNamed(QStringLiteral("power_systems"), QStringLiteral("p"), QStringLiteral("Weave"));

  QStringList found;
  for (const LoreEntityRef& e : CreateLoreEntityService::loadCatalog(database, kProject)) {
    // Each item reads kind:name/summary. A bible entry's kind already holds a colon and its type,
    // which gives "bible:lore:Old Song/body".
    found << e.kind + QLatin1Char(':') + e.name + QLatin1Char('/') + e.summary;
  }
  EXPECT_EQ(found, (QStringList{"character:Ada/sails", "environment:Harbour/wet", "faction:Guild/trade",
                                "species:Dragon/", "technology:Loom/", "powerSystem:Weave/", "bible:lore:Old Song/body"}));

  // The name belongs to a species, yet it blocks a new lore entry, because names are compared
  // across all kinds in the catalog.
  EXPECT_EQ(failureOf<StateError>([&] { lore.create(database, QStringLiteral("dragon"), kProject); }),
            QStringLiteral("Lore entity already exists: Dragon"));
  // Runs of inner spaces count as one here, so "old   SONG" meets "Old Song"; faction names are
  // stricter about this.
  EXPECT_THROW(lore.create(database, QStringLiteral("old   SONG"), kProject), LoreEntityExistsError);
  EXPECT_EQ(failureOf<ArgumentError>([&] { lore.create(database, QStringLiteral(" "), kProject); }),
            QStringLiteral("must not be blank"));
  // The name is trimmed before it is stored. The new row starts as canon lore with an empty tag
  // list and empty content, hence nothing after the last bar in the text below.
  const LoreEntityRef made = lore.create(database, QStringLiteral("  Star Sea "), kProject);
  EXPECT_EQ(made.name, QStringLiteral("Star Sea"));
  EXPECT_EQ(made.kind, QStringLiteral("bible:lore"));
  EXPECT_EQ(text(QStringLiteral("SELECT title || '|' || type || '|' || canon_status || '|' || tags_json || '|' || "
                                "content FROM bible_entries WHERE id = '%1'").arg(made.id)),
            QStringLiteral("Star Sea|lore|canon|[]|"));
}

}  // namespace
}  // namespace zelk::testing
