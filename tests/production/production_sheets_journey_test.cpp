// Through the desktop shell at "/studio/<id>": a creature, an environment
// and an armour item created from the explorer, their sheets filled in,
// their sections visited, the armour's specification saved and the
// environment inspected; after closing and opening the project again
// everything shows as it was left.
#include "features/environment/presentation/environment_inspector.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// A journey is driven by real clicks and key presses, and each asset is described by the widget
// names and keys that its steps need. The id is empty until `create` has run; `select`, `section`
// and `fillSheet` then work on that asset in this order. Widgets are looked up anew on each call
// and read as null or as a marker text while they are missing, so the steps can be polled with
// `waitUntil`. Stored results are checked from outside through the sqlite shell, and from inside
// by starting a second app on the same package.
struct JourneyAsset {
  const char* label;  // in the create dialog
  const char* type;
  const char* sheet;  // the poster's object name, "<id>" replaced
  const char* fact;
  const char* slot;
  QString id{};
};

class ProductionSheetsJourneyTest : public ExplorerTest {
 protected:
  // Called once for each app. The file dialog override has to be passed every time, because
  // picture requests of the new app must reach `dialogs` too.
  void start(const ProjectPackage& package) {
    restart({fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    open(package.projectId());
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
  }
  QString create(const ProjectPackage& package, const JourneyAsset& asset) {
    find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
    EXPECT_NE(form, nullptr);
    // A function that returns a value cannot use ASSERT, so a missing dialog is reported by the
    // EXPECT and an empty id is returned, which the caller's size check then catches.
    if (form == nullptr) return {};
    auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
    // The dialog lists labels while the database stores types: "Creature / Companion" is picked
    // here, and "creature" is looked up below.
    type->setCurrentIndex(type->findText(QLatin1String(asset.label)));
    form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Bayu"));
    form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
    drainEvents();
    // The new id is found by type alone, so a package may hold one asset of each type; a second
    // one would add another line to the result.
    return sqliteShell(package.databaseFile(),
                       QStringLiteral("SELECT id FROM assets WHERE type = '%1';").arg(QLatin1String(asset.type)))
        .trimmed();
  }
  void select(const QString& id) {
    // The row may appear only after the explorer has reloaded, so it is awaited. A failed ASSERT
    // leaves this helper, not the calling test.
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
    QTest::mouseClick(find(QStringLiteral("explorer-row-") + id), Qt::LeftButton);
    drainEvents();
  }
  void section(const QString& label) {
    QWidget* tab = find(QStringLiteral("workspace-section-") + label);
    ASSERT_NE(tab, nullptr) << label.toStdString();
    QTest::mouseClick(tab, Qt::LeftButton);
    drainEvents();
  }
  BlueprintPoster* poster(const JourneyAsset& asset) {
    // Only names holding "<id>" change: "supporting-sheet-<id>" ends in the armour's id, while
    // "creature-sheet-poster" stays as it is.
    const QString name = QString::fromLatin1(asset.sheet).replace(QStringLiteral("<id>"), asset.id);
    auto* view = find<ProductionPosterView>(name);
    return view != nullptr && view->isVisible() ? view->poster() : nullptr;
  }
  template <typename T>
  T* onPoster(const JourneyAsset& asset, const QString& name) {
    BlueprintPoster* sheet = poster(asset);
    return sheet == nullptr ? nullptr : sheet->stack()->findChild<T*>(name);
  }
  // A click where `widget` of the poster is drawn.
  void clickOnPoster(BlueprintPoster* sheet, QWidget* widget) {
    PosterCanvas* canvas = sheet->canvas();
    // Maps a point of the unscaled sheet to the viewport. With a scale of 0.5 and the drawn
    // rectangle starting at (10, 20), a centre at (200, 100) is clicked at (110, 70).
    const QPointF inStack = widget->mapTo(sheet->stack(), widget->rect().center());
    const QPoint at = (canvas->drawnRect().topLeft() + inStack * canvas->scale()).toPoint();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    drainEvents();
  }
  void fillSheet(const JourneyAsset& asset) {
    BlueprintPoster* sheet = nullptr;
    // The condition also assigns, so `sheet` holds the poster that ended the wait.
    ASSERT_TRUE(waitUntil([&] { return (sheet = poster(asset)) != nullptr; }));
    auto* fact = sheet->stack()->findChild<PosterText*>(QStringLiteral("poster-text-") + asset.fact);
    ASSERT_NE(fact, nullptr);
    clickOnPoster(sheet, fact);
    ASSERT_TRUE(fact->isEditing());
    // The editor is fetched only now, after the click has put the field into editing.
    auto* input = qobject_cast<QLineEdit*>(fact->editor());
    ASSERT_NE(input, nullptr);
    QTest::keyClicks(input, QStringLiteral("Tidal"));
    QTest::keyClick(input, Qt::Key_Return);
    // The answer must be waiting before the slot is clicked, since the click is what asks for a
    // file. The picture may still be loading on return, so the caller polls `shows`.
    dialogs->answer(picture());
    clickOnPoster(sheet, sheet->stack()->findChild<PosterImageSlot*>(QStringLiteral("poster-slot-") + asset.slot));
  }
  // The sheet shows the fact and the picture.
  bool shows(const JourneyAsset& asset) {
    auto* fact = onPoster<PosterText>(asset, QStringLiteral("poster-text-") + asset.fact);
    auto* slot = onPoster<PosterImageSlot>(asset, QStringLiteral("poster-slot-") + asset.slot);
    return fact != nullptr && fact->value() == QStringLiteral("Tidal") && slot != nullptr && slot->showsImage() &&
           !slot->isLoading();
  }
  bool temperSelected(const JourneyAsset& creature) {
    auto* cell = onPoster<QWidget>(creature, QStringLiteral("poster-scale-temper.2-5"));
    // A missing cell and a cell without the property both read as not selected.
    return cell != nullptr && cell->property("selected").toBool();
  }
  QString picture() {
    const QString path = m_root.path() + QStringLiteral("/sheet.png");
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
  }
  QStringList inspectorProperties() {
    auto* inspector = find<EnvironmentInspector>(QStringLiteral("environment-inspector"));
    QStringList out;
    // An empty list stands for an inspector that is not there yet; `value(0)` on it gives an empty
    // string, so callers can poll without a range check.
    if (inspector == nullptr || inspector->panel() == nullptr) return out;
    for (const InspectorProperty& property : inspector->panel()->visibleProperties()) {
      out << property.label + QLatin1Char('=') + property.value;
    }
    return out;
  }
  QString material() {
    auto* field = find<QLineEdit>(QStringLiteral("supporting-specification-material"));
    // The marker keeps a missing or hidden field apart from a visible blank one, which the test
    // waits for before it types.
    return field != nullptr && field->isVisible() ? field->text() : QStringLiteral("<none>");
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(ProductionSheetsJourneyTest, SheetsSectionsSpecificationAndInspectorOutliveAReopen) {
  const ProjectPackage package = createPackage();
  start(package);
  JourneyAsset creature{"Creature / Companion", "creature", "creature-sheet-poster", "fact.habitat", "portrait.1"};
  JourneyAsset place{"Environment", "environment", "environment-sheet-poster", "fact.region", "map.1"};
  JourneyAsset armor{"Armor", "armor", "supporting-sheet-<id>", "fact.role", "fit.1"};
  // The loop takes pointers so that the id stored here is still in `creature`, `place` and `armor`
  // for the later steps.
  for (JourneyAsset* asset : {&creature, &place, &armor}) {
    SCOPED_TRACE(asset->type);
    asset->id = create(package, *asset);
    ASSERT_EQ(asset->id.size(), 36);
    select(asset->id);
    section(QStringLiteral("Sheet"));
    fillSheet(*asset);
    ASSERT_TRUE(waitUntil([&] { return shows(*asset); }));
  }

  select(creature.id);
  // No section is clicked after selecting: the creature is expected to come up on its sheet again,
  // with its fact and picture.
  ASSERT_TRUE(waitUntil([&] { return shows(creature); }));
  auto* cell = onPoster<QWidget>(creature, QStringLiteral("poster-scale-temper.2-5"));
  ASSERT_NE(cell, nullptr);
  clickOnPoster(poster(creature), cell);
  ASSERT_TRUE(waitUntil([&] { return temperSelected(creature); }));
  for (const char* label : {"Profile", "Anatomy", "Abilities", "Modes", "Ecology"}) {
    section(QString::fromLatin1(label));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("asset-sheet-header")) != nullptr; })) << label;
  }
  section(QStringLiteral("Sheet"));
  // Having gone through five other sections, the sheet must still show the fact, the picture and
  // the chosen cell.
  ASSERT_TRUE(waitUntil([&] { return shows(creature) && temperSelected(creature); }));

  select(armor.id);
  section(QStringLiteral("Details"));
  ASSERT_TRUE(waitUntil([&] { return material() == QString(); }));
  find<QLineEdit>(QStringLiteral("supporting-specification-material"))->setText(QStringLiteral("Steel"));
  QTest::mouseClick(find(QStringLiteral("supporting-specification-save")), Qt::LeftButton);
  // The shell joins columns with a bar. The query has no WHERE, so this also checks that the
  // armour's profile is the only one stored.
  EXPECT_EQ(sqliteShell(package.databaseFile(),
                        QStringLiteral("SELECT asset_type, material FROM supporting_asset_profiles;"))
                .trimmed(),
            QStringLiteral("armor|Steel"));

  select(place.id);
  section(QStringLiteral("Details"));
  ASSERT_TRUE(waitUntil([&] { return inspectorProperties().value(0) == QStringLiteral("Name=Bayu"); }));
  EXPECT_EQ(inspectorProperties(), (QStringList{"Name=Bayu", "Type=Environment"}));

  // Closed, opened again in a new app: the same again.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // Lets the events left over from closing run before the next app is started.
  drainEvents();
  start(package);
  select(place.id);
  ASSERT_TRUE(waitUntil([&] { return inspectorProperties().value(0) == QStringLiteral("Name=Bayu"); }));
  section(QStringLiteral("Sheet"));
  ASSERT_TRUE(waitUntil([&] { return shows(place); }));
  select(armor.id);
  section(QStringLiteral("Details"));
  // The new app never had this text typed in, so it can only come from the stored profile. On
  // failure the message shows the last text, or the marker if the field is hidden.
  ASSERT_TRUE(waitUntil([&] { return material() == QStringLiteral("Steel"); })) << material().toStdString();
  section(QStringLiteral("Sheet"));
  ASSERT_TRUE(waitUntil([&] { return shows(armor); }));
  select(creature.id);
  section(QStringLiteral("Sheet"));
  ASSERT_TRUE(waitUntil([&] { return shows(creature) && temperSelected(creature); }));
}

}  // namespace
}  // namespace zelk::testing
