// The poster kit: one blueprint with every block kind, empty and filled
// with pictures drawn here, at 1280 × 800 and 1920 × 1080; and the asset sheet
// wide and narrow.
#include "design_system/zelk_card.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Slot pictures are decoded on a worker; until one arrives the slot shows
// its placeholder.
const TourLoading kSlots("poster slots", [](QWidget* page) {
  // A poster's stack lives in its canvas's graphics proxy, outside the tree.
  for (BlueprintPoster* poster : page->findChildren<BlueprintPoster*>()) {
    const QList<PosterImageSlot*> found = poster->stack()->findChildren<PosterImageSlot*>();
    // One slot still decoding anywhere holds the whole page back, so a scene counts as loaded once
    // the slots of all its posters are settled.
    if (std::any_of(found.begin(), found.end(), [](PosterImageSlot* slot) { return slot->isLoading(); })) return true;
  }
  // A page without a poster, such as the asset sheet, has nothing to wait for and ends up here.
  return false;
});

// Builds the blueprint afresh for each poster. The first string of most blocks is a key prefix:
// events under "ev" take their values from fields such as "ev.1.title", numbered from 1, so
// renaming a prefix here means renaming the keys in PosterTour as well.
PosterBlueprint gallery() {
  PosterBlueprint blueprint;
  // Handed to the custom block as a function, so no label exists until a poster asks for one.
  auto note = [] {
    auto* label = new QLabel(QStringLiteral("A view of its own"));
    label->setStyleSheet(QStringLiteral("color: #9C95BD; font-size: 12px;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
  };
  // The four numbers of a panel are its left, top, right and bottom edges, with 12 between
  // neighbours: the identity panel ends at 520 and the next starts at 532. Moving one edge means
  // moving the panels beside it.
  blueprint.panels = {
      {posterRect(14, 14, 520, 150),
       PosterIdentityBlock{.titleLines = 1,
                           .split = false,
                           .subtitleKey = QStringLiteral("subtitle"),
                           .subtitleHint = QStringLiteral("Subtitle"),
                           .facts = {{QStringLiteral("ORIGIN"), QStringLiteral("fact.origin")},
                                     {QStringLiteral("ERA"), QStringLiteral("fact.era")}},
                           .emblemSlot = QStringLiteral("emblem")},
       std::nullopt},
      {posterRect(532, 14, 1050, 150), PosterChoiceBlock{QStringLiteral("size"), {"Small", "Medium", "Large"}},
       QStringLiteral("Size")},
      {posterRect(1062, 14, 1522, 150), PosterCustomBlock{note}, QStringLiteral("Custom")},
      {posterRect(14, 162, 1050, 420), PosterEventsBlock{QStringLiteral("ev"), 10}, QStringLiteral("Events")},
      {posterRect(1062, 162, 1522, 420), PosterLegendBlock{}, QStringLiteral("Legend")},
      {posterRect(14, 432, 360, 720),
       PosterSectionsBlock{QStringLiteral("sec"), {QString(), QStringLiteral("Customs")}}, QStringLiteral("Sections")},
      {posterRect(372, 432, 620, 720), PosterListBlock{QStringLiteral("list"), 6}, QStringLiteral("List")},
      {posterRect(632, 432, 1050, 720),
       PosterHierarchyBlock{QStringLiteral("rank"), {{"Head"}, {"Left", "Right"}, {"A", "B", "C"}}},
       QStringLiteral("Hierarchy")},
      {posterRect(1062, 432, 1522, 560), PosterChipsBlock{QStringLiteral("chip"), 7, 4}, QStringLiteral("Chips")},
      {posterRect(1062, 572, 1522, 720),
       PosterScaleBlock{QStringLiteral("sc"),
                        {{QStringLiteral("Docile"), QStringLiteral("Aggressive")},
                         {QStringLiteral("Rare"), QStringLiteral("Common")}}},
       QStringLiteral("Scale")},
      {posterRect(14, 732, 520, 880), PosterTimelineBlock{QStringLiteral("tl"), 5}, QStringLiteral("Timeline")},
      {posterRect(532, 732, 790, 1010), PosterPaletteBlock{QStringLiteral("pal"), {"Skin", "Cloth", "Metal"}},
       QStringLiteral("Palette")},
      {posterRect(802, 732, 1522, 880),
       PosterMembersBlock{QStringLiteral("m"), 3, false, QStringLiteral("Member"), QStringLiteral("Role and notes"),
                          QStringLiteral("Portrait")},
       QStringLiteral("Members")},
      {posterRect(14, 892, 520, 1010),
       PosterNotesBlock{QStringLiteral("notes"), QStringLiteral("Anything else worth keeping."), 4},
       QStringLiteral("Notes")},
      {posterRect(802, 892, 1522, 1010),
       PosterSlotsBlock{.prefix = QStringLiteral("ortho"),
                        .labels = {"Front", "Side", "Back", "Top"},
                        .columns = std::nullopt,
                        .showLabels = true,
                        .showNotes = true},
       QStringLiteral("Slots")},
  };
  return blueprint;
}

// Paints a small landscape in the given hue, saves it and returns the same path, so the call can
// sit inside images.set(). The hue must lie within 0 to 359, as the first gradient stop uses it
// unwrapped.
QString drawPicture(const QString& path, int hue) {
  // A new QImage holds undefined pixels; the gradient below covers the full rectangle before
  // anything else is drawn.
  QImage image(480, 360, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 360);
  sky.setColorAt(0, QColor::fromHsv(hue, 140, 90));
  // Wrapped because a hue ends at 359: the last picture has hue 320, and 320 + 40 comes round to
  // 0.
  sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 120, 220));
  painter.fillRect(image.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 60));
  // The centre lies 60 below the bottom edge and the vertical radius is 200, so only the cap from
  // y = 220 down shows, like a hill.
  painter.drawEllipse(QPointF(240, 420), 320, 200);
  painter.setBrush(QColor(255, 236, 190));
  painter.drawEllipse(QPointF(360, 90), 36, 36);
  // Painting has to be finished before the image is written out.
  painter.end();
  image.save(path);
  return path;
}

// Holds what the filled scenes share: the picture files and the document that names them.
struct PosterTour : TourFixture {
  PosterTour() {
    int hue = 0;
    // Some slots stay without a picture, m.3 and ortho.2 among them, so the filled poster shows
    // both states side by side.
    for (const QString& slot : {QStringLiteral("emblem"), QStringLiteral("rank.1"), QStringLiteral("rank.2"),
                                QStringLiteral("rank.4"), QStringLiteral("m.1"), QStringLiteral("m.2"),
                                QStringLiteral("ortho.1"), QStringLiteral("ortho.3")}) {
      // The hue grows before each call, so the eight pictures run from 40 to 320 and no two look
      // alike.
      filled.images.set(slot, drawPicture(pictures.filePath(slot + QStringLiteral(".png")), hue += 40));
    }
    // Partly filled on purpose of coverage: event 1 has no kind, event 4 has nothing but a kind,
    // three of seven chips are set, and pal.3.hex is text that names no colour.
    const std::pair<const char*, const char*> fields[] = {
        {"subtitle", "Keepers of the salt roads"}, {"fact.origin", "Talvenor coast"}, {"fact.era", "Second Tide"},
        {"size", "Medium"}, {"ev.1.title", "The flood"}, {"ev.1.text", "The lower docks are lost to the sea."},
        {"ev.1.date", "Year 12"}, {"ev.2.kind", "conflict"}, {"ev.2.title", "Harbour war"}, {"ev.3.kind", "turning"},
        {"ev.3.title", "The pact"}, {"ev.4.kind", "discovery"}, {"sec.1", "A guild of wardens and pilots."},
        {"list.1", "Never sail at new moon"}, {"list.2", "Salt before bread"}, {"chip.1", "tide"}, {"chip.2", "oath"},
        {"chip.3", "lantern"}, {"sc.1", "5"}, {"sc.2", "2"}, {"tl.1.date", "Y1"}, {"tl.1.name", "Founding"},
        {"tl.2.date", "Y12"}, {"tl.2.name", "Flood"}, {"pal.1.hex", "#C8A27A"}, {"pal.2.hex", "#1F3A5F"},
        {"pal.2.label", "Guild blue"}, {"pal.3.hex", "not a colour"}, {"m.1.name", "Ilse"},
        {"m.1.notes", "Harbour master"}, {"notes", "Meets at the lighthouse every seventh night."},
        {"ortho.1.caption", "Worn coat"}};
    for (const auto& [key, value] : fields) filled.fields.set(QString::fromLatin1(key), QString::fromUtf8(value));
  }
  // Deletes its files when destroyed, so the fixture has to live as long as a slot may still
  // decode one of them.
  QTemporaryDir pictures;
  PosterDocument filled;
};

// The first of the three empty arguments is the save handler, which this poster does without since
// nothing is edited in it.
QWidget* posterAt(const PosterDocument& document, QSize size) {
  auto* poster = new BlueprintPoster(gallery(), QStringLiteral("Salt Wardens"), document, {}, {}, {});
  return inFrame(poster, size);
}

// Every save of this poster fails, as on a full disk; the subtitle was just
// typed, so it shows what was typed, marked as not saved.
QWidget* unsavedPosterAt(const PosterDocument& document, QSize size) {
  // Reports the failure from inside the handler, while the commit that called it is still running,
  // because committing() refers to that text without being told which one it is.
  auto refuse = [](const QString&, const QString&) { PosterText::committing().finished(false); };
  auto* poster = new BlueprintPoster(gallery(), QStringLiteral("Salt Wardens"), document, refuse, {}, {});
  QWidget* frame = inFrame(poster, size);
  // Looked up through the stack, as a search from the frame would not reach into the graphics
  // proxy.
  auto* subtitle = poster->stack()->findChild<PosterText*>(QStringLiteral("poster-text-subtitle"));
  // Editing starts first, since the line edit fetched next belongs to the running edit.
  subtitle->startEditing();
  auto* line = qobject_cast<QLineEdit*>(subtitle->editor());
  line->setText(QStringLiteral("Keepers of the salt roads and the lamps"));
  // Commits as the Return key would, without needing keyboard focus. The typed text is longer than
  // the stored subtitle, so the picture tells the two apart.
  Q_EMIT line->returnPressed();
  return frame;
}

// The height stays at 720 and only the width varies, so the two sheet scenes differ by layout
// alone.
QWidget* sheetAt(int width) {
  const auto card = [](const QString& title, int lines) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(title));
    for (int i = 0; i < lines; ++i) column->addWidget(new QLabel(QStringLiteral("Detail line %1").arg(i + 1)));
    // The cast makes the lambda return a plain QWidget pointer, the common type for the list of
    // cards below.
    return static_cast<QWidget*>(new ZelkCard(box, QMargins(18, 18, 18, 18)));
  };
  auto* picture = new QLabel(QStringLiteral("Design View"));
  // Keeps room for a picture, as a label with two words would otherwise shrink to one line.
  picture->setMinimumHeight(360);
  picture->setAlignment(Qt::AlignCenter);
  picture->setFrameShape(QFrame::StyledPanel);
  auto* sheet = new AssetSheet(new AssetSheetHeader(QStringLiteral("asset_category"), QStringLiteral("Storm Lantern"),
                                                    QStringLiteral("Item"), QStringLiteral("Carried by the ferryman")),
                               picture, {card("ITEM SPECIFICATION", 3), card("ASSET INFO", 2), card("NOTES", 4)});
  return inFrame(sheet, QSize(width, 720));
}

// Each scene is a function, so its widgets are built when the scene is shown. The filled ones hold
// the fixture by reference and must not be run after it is gone.
std::vector<TourScene> posterScenes(PosterTour& tour) {
  return {
      {QStringLiteral("poster-gallery-empty-1280"), [] { return posterAt(PosterDocument::empty(), {1280, 800}); }},
      {QStringLiteral("poster-gallery-filled-1280"), [&tour] { return posterAt(tour.filled, {1280, 800}); }},
      {QStringLiteral("poster-gallery-filled-1920"), [&tour] { return posterAt(tour.filled, {1920, 1080}); }},
      {QStringLiteral("poster-text-not-saved"), [&tour] { return unsavedPosterAt(tour.filled, {1280, 800}); }},
      {QStringLiteral("asset-sheet-wide"), [] { return sheetAt(1200); }},
      {QStringLiteral("asset-sheet-narrow"), [] { return sheetAt(700); }},
  };
}

// Registers the scenes during static initialisation; nothing else refers to this object. It passes
// the function rather than a finished list, because the scenes need a PosterTour to refer to.
const TourScenes<PosterTour> kPosterScenes("posters", posterScenes);

}  // namespace
}  // namespace zelk::testing
