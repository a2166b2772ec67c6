// The multiverse previews: layouts on both sides of 900, the switcher's one
// state, the create-universe wizard's steps and name field, the portability
// selection, the variant panels, the merge list, and every text and icon.
#include "features/multiverse/presentation/create_universe_wizard_screen.h"
#include "features/multiverse/presentation/merge_preview_screen.h"
#include "features/multiverse/presentation/multiverse_graph_screen.h"
#include "features/multiverse/presentation/multiverse_workspace_screen.h"
#include "features/multiverse/presentation/portability_wizard_screen.h"
#include "features/multiverse/presentation/universe_switcher_screen.h"
#include "features/multiverse/presentation/variant_inspector_screen.h"
#include "previews/preview_probe.h"
#include "shared/widgets/preview/preview_mark_row.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace zelk {

// Gtest prints QStrings readably in failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using testing::PreviewWindow;
using testing::visibleTexts;

using MultiverseFactory = std::function<QWidget*()>;

// Collects the steps the tests share: find a widget by name, tap it, read the texts under it. The
// wizard's fixture builds on it. Nothing is held between calls, as a tap may rebuild part of the
// screen.
class MultiversePreviews : public testing::PreviewThemeTest {
 protected:
  // Finds the widget by type and name at each call, so tests call it again after a tap rather than
  // keep a pointer. It uses EXPECT because gtest allows ASSERT only in functions that return
  // nothing.
  template <class W>
  static W* shown(PreviewWindow& window, const char* name) {
    W* widget = window.find<W>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static void tap(QWidget* widget) {
    // With no position given the click lands in the widget's centre. Settling follows, so the
    // caller sees the screen as it is after the tap.
    QTest::mouseClick(widget, Qt::LeftButton);
    PreviewWindow::settle();
  }
  // The texts of the named widget, sorted.
  static QStringList textsOf(PreviewWindow& window, const char* name) {
    QWidget* widget = window.find<QWidget>(QString::fromUtf8(name));
    // A widget that is not there yields the word "missing" instead of an empty list, which could
    // be mistaken for a widget without texts.
    return widget != nullptr ? visibleTexts(widget) : QStringList{QStringLiteral("missing")};
  }
};

// All five screens share one breakpoint, 900, and name their layouts after themselves with "-wide"
// or "-narrow" at the end.
TEST_F(MultiversePreviews, SideBySideFrom900AndStackedBelow) {
  const struct {
    const char* name;
    MultiverseFactory make;
  } screens[] = {{"multiverse-workspace", [] { return new MultiverseWorkspaceScreen; }},
                 {"universe-switcher", [] { return new UniverseSwitcherScreen; }},
                 {"create-universe", [] { return new CreateUniverseWizardScreen; }},
                 {"portability", [] { return new PortabilityWizardScreen; }},
                 {"variant-inspector", [] { return new VariantInspectorScreen; }}};
  for (const auto& screen : screens) {
    // Each row gives the width to test, the width to start from and the expected ending. Starting
    // at 600 for 900 and at 1200 for 899 makes the window cross the breakpoint both ways.
    for (const auto& [width, start, layout] : {std::tuple{900, 600, "-wide"}, {899, 1200, "-narrow"}}) {
      SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(width));
      PreviewWindow window(screen.make(), QSize(start, 800));
      window.resizeTo(width);
      // Compares the whole list, so a layout left over from the other side fails as well as a
      // missing one.
      EXPECT_EQ(window.layouts(), QStringList{QString::fromLatin1(screen.name) + QLatin1String(layout)});
    }
  }
}

// The drop-down, the rows and the details panel show one choice. It is changed once through the
// drop-down and once through a row, and the other views are checked each time.
TEST_F(MultiversePreviews, SwitcherDropDownListAndDetailsShowOneActiveUniverse) {
  PreviewWindow window(new UniverseSwitcherScreen);
  // Gathers the names of all rows with a filled radio mark. Comparing that with a list of one name
  // proves that the row is marked and that no other is.
  const auto marked = [&] {
    QStringList names;
    for (const PreviewMarkRow* row : window.window.findChildren<PreviewMarkRow*>()) {
      if (row->markIcon() == QLatin1String("radio_button_checked")) names << row->objectName();
    }
    return names;
  };
  const auto details = [&] { return textsOf(window, "universe-detail"); };
  // These two lines read the same whichever universe is active, so they are checked after every
  // change.
  const QStringList fixedRows = {"3 timeline terhubung", "12 karakter aktif"};
  const auto expectDetails = [&](const char* name, const char* status) {
    const QStringList shown = details();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(shown.contains(QString::fromUtf8(status))) << status;
    for (const QString& fixed : fixedRows) EXPECT_TRUE(shown.contains(fixed)) << fixed.toStdString();
  };
  expectDetails("Canon Prime", "Primary");

  // Setting the text picks the entry with that wording, which stands in for a choice made in the
  // open list.
  shown<QComboBox>(window, "universe-dropdown")->setCurrentText(QStringLiteral("What If: Echoes"));
  PreviewWindow::settle();
  EXPECT_EQ(marked(), QStringList{QStringLiteral("universe-row-What If: Echoes")});
  expectDetails("What If: Echoes", "Alternate");
  // The old status has to go, not just be joined by the new one.
  EXPECT_FALSE(details().contains(QStringLiteral("Primary")));

  // Now the other way round: the tap on the row must move the drop-down back.
  tap(shown<QWidget>(window, "universe-row-Canon Prime"));
  EXPECT_EQ(marked(), QStringList{QStringLiteral("universe-row-Canon Prime")});
  EXPECT_EQ(shown<QComboBox>(window, "universe-dropdown")->currentText(), QStringLiteral("Canon Prime"));
  expectDetails("Canon Prime", "Primary");
}

// Opens a wizard on its first step for each test and keeps the screen at hand, so that tests can
// read its state beside what the window shows.
class CreateUniverseWizard : public MultiversePreviews {
 protected:
  CreateUniverseWizard() : screen(new CreateUniverseWizardScreen), window(screen) {}

  void press(const char* name) { tap(shown<QAbstractButton>(window, name)); }
  // The step card changes its content with the step; on the last step it holds the summary of the
  // answers.
  QStringList summary() { return textsOf(window, "wizard-step-card"); }

  // Has to be declared before the window. Members are initialised in the order of declaration, and
  // the window takes this pointer in its constructor.
  CreateUniverseWizardScreen* screen;
  PreviewWindow window;
};

// An empty name does not block the way forward; the last step shows a substitute for it.
TEST_F(CreateUniverseWizard, EmptyNameGoesOnAndIsShownUnnamed) {
  EXPECT_EQ(shown<QAbstractButton>(window, "wizard-next")->text(), QStringLiteral("Next"));
  press("wizard-next");
  press("wizard-next");
  // Steps count from 0, so two presses lead to the third and last one, where the button's text
  // changes from Next to Create.
  EXPECT_EQ(screen->step(), 2);
  EXPECT_EQ(shown<QAbstractButton>(window, "wizard-next")->text(), QStringLiteral("Create"));
  const QStringList confirm = summary();
  EXPECT_TRUE(confirm.contains(QStringLiteral("Unnamed Universe")));
  // The type step was passed without a choice, so the type it starts with is confirmed.
  EXPECT_TRUE(confirm.contains(QStringLiteral("Alternate")));
  EXPECT_TRUE(confirm.contains(QStringLiteral("Aktif")));
  // On the last step the same button changes neither the step nor the summary, however often it is
  // pressed.
  for (int i = 0; i < 3; ++i) press("wizard-next");
  EXPECT_EQ(screen->step(), 2);
  EXPECT_EQ(summary(), confirm);
}

// The name counts as empty only when it has no characters at all: three spaces are kept untrimmed
// and do not become "Unnamed Universe".
TEST_F(CreateUniverseWizard, ANameOfSpacesIsShownUnchanged) {
  QTest::keyClicks(shown<QLineEdit>(window, "universe-name-field"), QStringLiteral("   "));
  press("wizard-next");
  press("wizard-next");
  EXPECT_TRUE(summary().contains(QStringLiteral("   ")));
  EXPECT_FALSE(summary().contains(QStringLiteral("Unnamed Universe")));
}

TEST_F(CreateUniverseWizard, ChosenTypeIsConfirmedAndCancelClearsEveryAnswer) {
  // Both ways out, the Cancel button and the close button, must clear the answers alike.
  for (const char* cancel : {"wizard-cancel", "wizard-close"}) {
    SCOPED_TRACE(cancel);
    QTest::keyClicks(shown<QLineEdit>(window, "universe-name-field"), QStringLiteral("Echo"));
    press("wizard-next");
    // Seen before the choice is made, so that the later return to Alternate is known to be the
    // starting state.
    EXPECT_TRUE(shown<QPushButton>(window, "type-Alternate")->isChecked());
    tap(shown<QPushButton>(window, "type-Dream"));
    press("wizard-next");
    EXPECT_TRUE(summary().contains(QStringLiteral("Dream")));
    EXPECT_TRUE(summary().contains(QStringLiteral("Echo")));

    press(cancel);
    EXPECT_EQ(screen->step(), 0);
    EXPECT_EQ(shown<QLineEdit>(window, "universe-name-field")->text(), QString());
    // The type is not visible on the first step, so the wizard goes forward once more to see that
    // it was cleared too.
    press("wizard-next");
    EXPECT_TRUE(shown<QPushButton>(window, "type-Alternate")->isChecked());
    EXPECT_FALSE(shown<QPushButton>(window, "type-Dream")->isChecked());
    // Returns to the first step, where the next round of the loop expects to find the name field.
    press("wizard-cancel");
  }
  EXPECT_EQ(shown<QToolButton>(window, "wizard-close")->toolTip(), QStringLiteral("Cancel"));
}

// Guards against a field that is written back on every keystroke, which would send the cursor to
// the end.
TEST_F(CreateUniverseWizard, ALetterTypedInTheMiddleOfTheNameStaysThere) {
  auto* field = shown<QLineEdit>(window, "universe-name-field");
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("Ecos"));
  // Puts the cursor between "Ec" and "os". Typing "hx" there gives "Echxos" with the cursor at 4;
  // had the cursor jumped to the end after the "h", the result would be "Echosx".
  field->setCursorPosition(2);
  QTest::keyClicks(field, QStringLiteral("hx"));
  PreviewWindow::settle();
  // Fetched again, as the field on screen need not be the one that was typed into.
  field = shown<QLineEdit>(window, "universe-name-field");
  EXPECT_EQ(field->text(), QStringLiteral("Echxos"));
  EXPECT_EQ(field->cursorPosition(), 4);
  // The screen's stored name must match the field, since the confirm step is filled from the
  // answers and not from the field.
  EXPECT_EQ(screen->universeName(), QStringLiteral("Echxos"));
  press("wizard-next");
  press("wizard-next");
  EXPECT_TRUE(summary().contains(QStringLiteral("Echxos")));
}

// Walks the selection from none to one, back to none and on to all four. The start button must
// follow it, and pressing that button must leave the screen as it was.
TEST_F(MultiversePreviews, PortabilityStartsOnceAnAssetIsChosenAndPortsNothing) {
  auto* screen = new PortabilityWizardScreen;
  PreviewWindow window(screen);
  const auto start = [&] { return shown<QPushButton>(window, "port-start"); };
  // Reads the count off the summary panel. The comparison is with whole texts, so a digit inside a
  // longer text is not taken for the count; "none" is returned when no count from 0 to 4 is shown.
  const auto chosen = [&] {
    const QStringList summary = textsOf(window, "port-summary");
    for (const char* count : {"0", "1", "2", "3", "4"}) {
      if (summary.contains(QString::fromLatin1(count))) return QString::fromLatin1(count);
    }
    return QStringLiteral("none");
  };
  EXPECT_FALSE(start()->isEnabled());
  EXPECT_EQ(chosen(), QStringLiteral("0"));
  tap(shown<QWidget>(window, "port-asset-Prop: Aether Blade"));
  EXPECT_TRUE(start()->isEnabled());
  EXPECT_EQ(chosen(), QStringLiteral("1"));
  // A second tap takes the asset out again, and with nothing chosen the start button is disabled
  // once more.
  tap(shown<QWidget>(window, "port-asset-Prop: Aether Blade"));
  EXPECT_FALSE(start()->isEnabled());
  EXPECT_EQ(chosen(), QStringLiteral("0"));

  for (const char* asset : {"Timeline: Fall of Embers", "Character: Arin Vale", "Prop: Aether Blade",
                            "Environment: Obsidian Keep"}) {
    tap(shown<QWidget>(window, (std::string("port-asset-") + asset).c_str()));
  }
  EXPECT_EQ(chosen(), QStringLiteral("4"));
  // The assets are reported in the order they were tapped above; the comparison depends on that
  // order.
  EXPECT_EQ(screen->selectedAssets(),
            (QStringList{"Timeline: Fall of Embers", "Character: Arin Vale", "Prop: Aether Blade",
                         "Environment: Obsidian Keep"}));
  // Taken with all four assets chosen, just before the start button is pressed, so the press is
  // the one thing that could make a difference.
  const QStringList before = visibleTexts(&window.window);
  tap(start());
  EXPECT_EQ(visibleTexts(&window.window), before);
  EXPECT_EQ(screen->selectedAssets().size(), 4);
}

TEST_F(MultiversePreviews, PortabilityAcceptsOneUniverseOnBothSidesAndAlwaysSaysReference) {
  auto* screen = new PortabilityWizardScreen;
  PreviewWindow window(screen);
  // At the start the source is Canon Prime and the target What If: Echoes. The first round
  // therefore moves the source alone, the second moves both.
  for (const char* universe : {"What If: Echoes", "Parallel Nexus"}) {
    SCOPED_TRACE(universe);
    shown<QComboBox>(window, "port-source")->setCurrentText(QString::fromUtf8(universe));
    PreviewWindow::settle();
    shown<QComboBox>(window, "port-target")->setCurrentText(QString::fromUtf8(universe));
    PreviewWindow::settle();
    EXPECT_EQ(screen->source(), QString::fromUtf8(universe));
    EXPECT_EQ(screen->target(), QString::fromUtf8(universe));
    // Once as the source and once as the target. The texts of a panel keep their repeats, which
    // this count relies on.
    EXPECT_EQ(textsOf(window, "port-summary").count(QString::fromUtf8(universe)), 2);
  }
  tap(shown<QPushButton>(window, "port-mode-Locked Identity"));
  // The choice is stored and its button checked, while the summary goes on naming Reference; the
  // checks below hold both facts.
  EXPECT_EQ(screen->mode(), PortMode::lockedIdentity);
  EXPECT_TRUE(shown<QPushButton>(window, "port-mode-Locked Identity")->isChecked());
  EXPECT_FALSE(shown<QPushButton>(window, "port-mode-Reference")->isChecked());
  const QStringList summary = textsOf(window, "port-summary");
  EXPECT_TRUE(summary.contains(QStringLiteral("Reference")));
  EXPECT_FALSE(summary.contains(QStringLiteral("Locked Identity")));
}

// Two drop-downs with different reach: the character changes neither panel, the variant changes
// one of them.
TEST_F(MultiversePreviews, AChosenVariantChangesOnlyTheVariantPanel) {
  PreviewWindow window(new VariantInspectorScreen);
  // Both panels are recorded before anything is chosen and serve as the measure for all later
  // comparisons.
  const QStringList base = textsOf(window, "variant-base-panel");
  const QStringList variant = textsOf(window, "variant-variant-panel");
  const QString echoes = QString::fromUtf8("What If: Echoes · Arin Vale");

  shown<QComboBox>(window, "variant-character")->setCurrentText(QStringLiteral("Kael Duskborn"));
  PreviewWindow::settle();
  EXPECT_EQ(textsOf(window, "variant-base-panel"), base);
  EXPECT_EQ(textsOf(window, "variant-variant-panel"), variant);
  // Choosing another character leaves the list of variants at its three entries.
  EXPECT_EQ(shown<QComboBox>(window, "variant-choice")->count(), 3);

  shown<QComboBox>(window, "variant-choice")->setCurrentText(echoes);
  PreviewWindow::settle();
  EXPECT_EQ(textsOf(window, "variant-base-panel"), base);
  const QStringList changed = textsOf(window, "variant-variant-panel");
  // Subtitle and "Asal Universe" both read the chosen variant.
  EXPECT_EQ(changed.count(echoes), 2);
  // The variant shown before must be gone from both places it stood in.
  EXPECT_FALSE(changed.contains(QString::fromUtf8("Canon Prime · Arin Vale")));
  EXPECT_EQ(shown<QLabel>(window, "variant-panel-subtitle")->text(), QStringLiteral("Canon Prime"));
}

TEST_F(MultiversePreviews, MergeCannotBeConfirmedAndTheZoomStaysAtItsMaximum) {
  {
    // Kept in a block of its own, so this window is closed before the graph's window opens.
    PreviewWindow window(new MergePreviewScreen);
    auto* confirm = shown<QPushButton>(window, "merge-confirm");
    EXPECT_FALSE(confirm->isEnabled());
    const QStringList texts = visibleTexts(&window.window);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Kael (base)  →  Kael (variant)")));
  }
  PreviewWindow window(new MultiverseGraphScreen);
  auto* slider = shown<QSlider>(window, "multiverse-zoom");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), slider->maximum());
  // The slider is enabled, so it is not a disabled state that keeps it at the maximum.
  EXPECT_TRUE(slider->isEnabled());
  // At the maximum the handle sits at the right end; 6 pixels in from the edge is a point on it.
  const QPoint thumb(slider->width() - 6, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
  // Drags nearly to the left end, where a slider that followed the mouse would be close to its
  // minimum.
  QTest::mouseMove(slider, QPoint(4, slider->height() / 2));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
  // Tries a page step down as well, which reaches the slider without the mouse.
  slider->triggerAction(QAbstractSlider::SliderPageStepSub);
  PreviewWindow::settle();
  EXPECT_EQ(slider->value(), slider->maximum());
}

// Each screen is listed as it opens, before any input. For the wizard that is the name step; its
// other two steps are covered by the last test.
TEST_F(MultiversePreviews, EveryScreenShowsItsSampleTextsAndCompiledInIcons) {
  const struct {
    const char* name;
    MultiverseFactory make;
    // A text shown in several places is listed once for each: the switcher has "Canon Prime" in
    // its drop-down, its list and its details, for instance.
    QStringList texts;
  } screens[] = {
      {"workspace",
       [] { return new MultiverseWorkspaceScreen; },
       {"Multiverse", "Universes", "Timelines", "Crossovers", "Portability", "Universes", "Primary Canon", "Canon",
        "Alternate Timeline", "Branch"}},
      {"graph",
       [] { return new MultiverseGraphScreen; },
       {"Multiverse Graph", "Zoom", "Primary Canon", "Alpha Branch", "Omega Branch", "Crossover Hub"}},
      {"switcher",
       [] { return new UniverseSwitcherScreen; },
       {"Universe", "Canon Prime", "Multiverse", "Canon Prime", "What If: Echoes", "Parallel Nexus",
        "Spin-Off: Embers", "Active Universe",
        "Canon isolation aktif: karakter, timeline, dan bible diisolasi per universe.", "Nama", "Canon Prime",
        "Status", "Primary", "Timeline", "3 timeline terhubung", "Karakter", "12 karakter aktif"}},
      {"wizard",
       [] { return new CreateUniverseWizardScreen; },
       {"Create Universe", "Steps", "Name", "Type", "Confirm", "Nama Universe",
        "Beri nama unik untuk universe baru. Nama akan digunakan sebagai identitas di seluruh proyek.",
        "Nama Universe", "cth: What If: Echoes", "Cancel", "Next"}},
      {"portability",
       [] { return new PortabilityWizardScreen; },
       {"Portability Wizard", "Select Assets",
        "Pilih asset yang akan dibawa ke universe target. Dependensi asset ikut ter-port secara otomatis.",
        "Sumber", "Canon Prime", "Target", "What If: Echoes", "Reference", "Clone", "Variant", "Locked Identity",
        "Character: Arin Vale", "Character · Canon Prime", "Environment: Obsidian Keep",
        "Environment · Canon Prime", "Prop: Aether Blade", "Prop · Canon Prime", "Timeline: Fall of Embers",
        "Timeline · What If: Echoes", "Ringkasan Port", "Asset Dipilih", "0", "Sumber", "Canon Prime", "Target",
        "What If: Echoes", "Mode", "Reference", "Start Port"}},
      {"variant",
       [] { return new VariantInspectorScreen; },
       {"Variant Inspector", "Inspector", "Karakter", "Arin Vale", "Universe Variant", "Canon Prime · Arin Vale",
        "Base", "Canon", "Canon Prime", "Identitas", "Terkunci", "Asal Universe", "Canon Prime", "Relasi",
        "12 koneksi", "Status", "Stabil", "Variant", "Canon Prime · Arin Vale", "Identitas", "Bebas",
        "Asal Universe", "Canon Prime · Arin Vale", "Relasi", "12 koneksi", "Status", "Berubah"}},
      {"merge",
       [] { return new MergePreviewScreen; },
       {"Merge Preview", "Changes to merge", "Character", "Kael (base)  →  Kael (variant)", "Location",
        "North Vale  →  North Vale (rebuilt)", "Confirm Merge"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    // Wide enough for the side-by-side layouts, which begin at 900.
    PreviewWindow window(screen.make(), QSize(1400, 900));
    EXPECT_EQ(visibleTexts(&window.window), testing::sorted(screen.texts));
    testing::expectIconsCompiledIn(&window.window);
  }
}

// Picks up the wizard where the table above stops and compares the full texts of its second and
// third steps.
TEST_F(MultiversePreviews, WizardStepsAndTheirTextsAsTheUserWalksThem) {
  PreviewWindow window(new CreateUniverseWizardScreen, QSize(1400, 900));
  tap(shown<QAbstractButton>(window, "wizard-next"));
  // The title, the step names and the buttons stay from step to step; the card's heading, its hint
  // and the eight types are what belongs to this one.
  QStringList typeStep = {"Create Universe", "Steps", "Name", "Type", "Confirm", "Tipe Universe",
                          "Pilih tipe yang menentukan aturan isolasi dan identitas.", "Canon", "Alternate",
                          "What If", "Spin-Off", "AU", "Crossover", "Parallel", "Dream", "Cancel", "Next"};
  EXPECT_EQ(visibleTexts(&window.window), testing::sorted(typeStep));
  tap(shown<QAbstractButton>(window, "wizard-next"));
  // Nothing was typed or chosen on the way, so the summary shows the substitute name and the type
  // Alternate.
  QStringList confirmStep = {"Create Universe", "Steps", "Name", "Type", "Confirm", "Konfirmasi",
                             "Tinjau detail sebelum universe dibuat.", "Nama", "Unnamed Universe", "Tipe",
                             "Alternate", "Isolasi Canon", "Aktif", "Cancel", "Create"};
  EXPECT_EQ(visibleTexts(&window.window), testing::sorted(confirmStep));
  // The lambda is called on the spot, so that the finished list can be const.
  const QStringList marks = [&] {
    QStringList names;
    for (const PreviewMarkRow* row : window.window.findChildren<PreviewMarkRow*>()) names << row->markIcon();
    return names;
  }();
  // On the last step the first two rows carry the mark of a finished step and the third that of
  // the current one. The order is that in which the rows are found.
  EXPECT_EQ(marks, (QStringList{"check_circle", "check_circle", "radio_button_checked"}));
  testing::expectIconsCompiledIn(&window.window);
}

}  // namespace
}  // namespace zelk
