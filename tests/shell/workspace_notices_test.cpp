// The notices above the workspace's centre pane leave the work in view: at
// 1290x735, kept edits and a set-aside log together take at most a third of
// the height, every kept edit shows whole with its buttons in the one
// scroll of the band, previews hold whole lines, and both fold to their
// headings. What a failed store and the start say is in words.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "app/bootstrap/kept_edits_start_notice.h"
#include "app/kinds/kind_workspace_screens.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/database_log.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

// The directory is made at the first call and lives until the process ends, so every test of the
// fixture gets the same path. The subfolder itself is not created here: arrange() makes it before
// it writes a record.
QString noticesKeptFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

// One sentence of 67 characters, forty times over: 2680 characters with no line break in them, so
// each line a preview shows comes from wrapping, and the text is far too long to be shown whole.
const QString kLongTagline = QStringLiteral("Garis pantai bergeser setiap musim hujan, dan peta lama berbohong. ").repeated(40);

// A test calls arrange() to put a project on disk and open it, then showPanel() to build the pane
// over it, then looks widgets up by name with find(). The frame must go before the container it
// was built on, which the destructor sees to.
class WorkspaceNoticesTest : public testing::ShellTest {
 protected:
  WorkspaceNoticesTest()
      : testing::ShellTest(
            {keptEditsFolderProvider.overrideWithValue(noticesKeptFolder()), appKeptEditKindsOverride()}) {
    // The folder is shared by the tests, so a record left by the one before would be offered here
    // too.
    fs::removeRecursiveQuietly(noticesKeptFolder());
  }
  ~WorkspaceNoticesTest() override {
    // The panel was built on the container, which belongs to the base class, so it is destroyed
    // first, while project and container still stand. The project may be open or closed here,
    // depending on where the test stopped, also after a failed ASSERT.
    frame.reset();
    if (openProjectId()) blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  std::shared_ptr<ProjectSession> open() {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
  }
  void close() { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }
  std::shared_ptr<AssetPosterStore> posters() { return container->read(assetPosterStoreProvider); }

  // A poster "hero" whose synopsis and tagline hold "Lama", and a record of
  // a forced end with a synopsis and a long tagline that wait beside them.
  // With `copysLog`, a copy's log set aside beside the database too.
  void arrange(bool copysLog, std::vector<KeptEdit> edits) {
    // The order matters: the project is opened to seed the poster and closed again, the log and
    // the record are put on disk while nothing holds it open, and only the last open() meets both.
    // That open leaves the project open for the test.
    fs::removeRecursiveQuietly(noticesKeptFolder());
    package = createPackage();
    const std::shared_ptr<ProjectSession> session = open();
    session->database().assetDao().createStandaloneAsset(QStringLiteral("hero"), package->projectId(),
                                                         QStringLiteral("armor"), QStringLiteral("Iron Coat"),
                                                         DateTime::fromSecondsSinceEpoch(0, true));
    blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("Lama")));
    blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("tagline"), QStringLiteral("Lama")));
    close();
    if (copysLog) testing::bringInACopysLog(package->databaseFile(), scratch.path());
    // The record is written by hand, so a test can hold states no real run was needed for.
    // "replaced" is written only when it is true, and no member besides target and text is written
    // otherwise. Empty `edits` still give a record, with an empty list.
    Json listed = Json::array();
    for (const KeptEdit& edit : edits) {
      Json entry = Json::object();
      entry["target"] = toStd(edit.target);
      entry["text"] = toStd(edit.text);
      if (edit.replaced) entry["replaced"] = true;
      listed.push_back(std::move(entry));
    }
    Json record = Json::object();
    record["projectId"] = toStd(package->projectId());
    record["projectName"] = "Saga";
    record["keptAt"] = "2026-12-18T01:00:00.000Z";
    record["edits"] = std::move(listed);
    // The first line of arrange() removed this folder, so it has to exist again before the record
    // is written into it.
    fs::createDirectories(noticesKeptFolder());
    fs::writeFileSynced(KeptEdits::recordFileOf(noticesKeptFolder(), package->projectId()),
                        QByteArray::fromStdString(toCompactJson(record)));
    open();
  }

  // The workspace's centre pane as the window shows it, at `size`.
  QWidget* showPanel(QSize size) {
    // Assigning a new frame destroys the one before together with its panel, so each call starts
    // from a freshly built pane. The zero margins below give the panel exactly `size`, which the
    // height checks divide by three.
    frame = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    panel = new WorkspacePanel(*container, defaultWorkspaceScreens(), frame.get());
    column->addWidget(panel);
    frame->resize(size);
    frame->show();
    testing::drainEvents();
    return panel;
  }
  // Null when no widget under the frame has the name. It needs a frame, so it must not be called
  // after frame.reset() until showPanel() has run again.
  QWidget* find(const char* name) const { return frame->findChild<QWidget*>(QString::fromLatin1(name)); }
  // Where the work below the notices begins.
  int workTop() const { return find("workspace-header")->mapTo(frame.get(), QPoint(0, 0)).y(); }

  // Whole on screen: no ancestor cuts any of it.
  static bool whole(QWidget* widget) {
    // visibleRegion() is what is left of the widget after its ancestors clip it. A button 30
    // pixels high with 10 of them scrolled out of the band yields a region 20 high, which differs
    // from its rect, and so is not whole.
    return widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
  }

  QTemporaryDir scratch;
  std::optional<ProjectPackage> package;
  std::unique_ptr<QWidget> frame;
  // Owned by `frame` as its child: the pointer dangles after frame.reset() until the next
  // showPanel().
  QWidget* panel = nullptr;
};

// Both targets name fields that arrange() fills with "Lama", so each kept text has a different
// current text to stand beside. The order counts: the first test reads the second item as the long
// tagline.
const std::vector<KeptEdit> kTwoWaiting = {
    {QStringLiteral("poster/hero/synopsis"), QStringLiteral("Seorang pengintai kembali ke pelabuhan."), std::nullopt},
    {QStringLiteral("poster/hero/tagline"), kLongTagline, std::nullopt},
};

TEST_F(WorkspaceNoticesTest, BothNoticesLeaveTheWorkInViewWithEveryItemWholeInOneScroll) {
  arrange(true, kTwoWaiting);
  ASSERT_EQ(container->read(keptEditsWaitingProvider).size(), 2u);
  // The project stays open through the loop while each size gets a new panel. A round ends with
  // the kept edits folded, and the next one needs them unfolded, so the fold must not carry over
  // to a new panel here.
  for (const QSize size : {QSize(1290, 735), QSize(1290, 520), QSize(900, 735)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    showPanel(size);
    ASSERT_TRUE(waitUntil([&] { return find("kept-edits-notice")->isVisible() && find("set-aside-logs-notice")->isVisible(); }));
    // Integer division: 245 pixels for a height of 735, 173 for 520.
    EXPECT_LE(workTop(), size.height() / 3) << "the notices take at most a third";

    // The anchored pattern takes only the numbered items. Without the anchors and digits, names
    // such as "kept-edit-text" or "kept-edit-store" would be counted as items too.
    const QList<QWidget*> items =
        find("kept-edits-notice")->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kept-edit-\\d+$")));
    ASSERT_EQ(items.size(), 2);
    for (QWidget* item : items) {
      SCOPED_TRACE(item->objectName().toStdString());
      // One scroll holds them: none inside an item, one around it.
      EXPECT_TRUE(item->findChildren<QAbstractScrollArea*>().isEmpty()) << "a preview scrolls by itself";
      // Climbs from the item to the panel and counts the scroll areas on the way. Together with
      // the check above, which finds none inside the item, a count of one proves that a single
      // scroll moves everything, and `band` is that scroll.
      int around = 0;
      QScrollArea* band = nullptr;
      for (QWidget* up = item->parentWidget(); up != panel; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
          ++around;
          band = scroll;
        }
      }
      ASSERT_EQ(around, 1);
      // The band is scrolled once per item, and all the checks below run at that position. An item
      // taller than the band would therefore fail, as some button or preview would be cut.
      band->ensureWidgetVisible(item, 0, 0);
      testing::drainEvents();
      const QList<QPushButton*> buttons = item->findChildren<QPushButton*>();
      EXPECT_EQ(buttons.size(), 4);
      for (QPushButton* button : buttons) EXPECT_TRUE(whole(button)) << button->text().toStdString();

      for (const char* name : {"kept-edit-text", "kept-edit-current"}) {
        QWidget* preview = item->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(preview, nullptr) << name;
        EXPECT_TRUE(whole(preview)) << name;
        // The preview reports the lines it laid out through this property, so the test can measure
        // the very lines shown instead of wrapping the text a second time.
        const QStringList lines = preview->property("shownLines").toStringList();
        ASSERT_FALSE(lines.isEmpty()) << name;
        const QFontMetricsF metrics(preview->font());
        // Every line shown fits, and the box holds every line whole.
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), preview->width()) << line.toStdString();
        // With the next check this bounds the height from both sides. For three lines at a spacing
        // of 18, the box must be at least 54 and less than 72 pixels high: no line is cut, and no
        // fourth line peeks in.
        EXPECT_GE(preview->height(), metrics.lineSpacing() * lines.size()) << name;
        EXPECT_LT(preview->height(), metrics.lineSpacing() * (lines.size() + 1)) << "no part line below";
      }
    }
    // The long text shows its start in whole lines, ending in "…".
    const QStringList longLines = items[1]->findChild<QWidget*>(QStringLiteral("kept-edit-text"))
                                      ->property("shownLines")
                                      .toStringList();
    // At least two lines are needed for the check on the first one below: a single line would
    // itself end in the ellipsis and could not be a plain start of the tagline.
    EXPECT_GE(longLines.size(), 2);
    EXPECT_TRUE(!longLines.isEmpty() && longLines.back().endsWith(QStringLiteral("\u2026")));
    EXPECT_TRUE(kLongTagline.startsWith(longLines.front())) << longLines.front().toStdString();

    // Both fold to their headings, and the work moves up to them.
    const int unfolded = workTop();
    // `unfolded` is measured before the clicks, and the events are drained after them so that the
    // layout has settled before workTop() is read again.
    qobject_cast<QPushButton*>(find("kept-edits-fold"))->click();
    qobject_cast<QPushButton*>(find("set-aside-logs-fold"))->click();
    testing::drainEvents();
    // Below a third of even the lowest window here, 173 pixels, so merely keeping to the band's
    // share would not pass.
    EXPECT_LE(workTop(), 140) << "two headings";
    EXPECT_LT(workTop(), unfolded);
    EXPECT_TRUE(find("kept-edits-heading")->isVisible());
    EXPECT_TRUE(find("set-aside-logs-title")->isVisible());
    EXPECT_FALSE(find("set-aside-logs-message")->isVisible());
    // Only this notice is opened again. The kept edits stay folded, so the last height check
    // covers one open notice above the work.
    qobject_cast<QPushButton*>(find("set-aside-logs-fold"))->click();
    testing::drainEvents();
    EXPECT_TRUE(find("set-aside-logs-message")->isVisible()) << "unfolded as it was";
    EXPECT_TRUE(find("set-aside-logs-show-folder")->isVisible());
    EXPECT_LE(workTop(), size.height() / 3);
  }
}

// The set-aside notice alone, as the window first paints it, at sizes
// nobody changes afterwards: its message is laid out whole right below its
// title line, and where the band is at its share of the height it scrolls
// to every line.
TEST_F(WorkspaceNoticesTest, TheSetAsideNoticeIsWholeAtItsFirstPaint) {
  // No kept edits, so the set-aside notice stands alone. The project is closed again because each
  // run below opens it itself, before or after the panel is shown.
  arrange(true, {});
  close();
  for (const int logs : {1, 7}) {
  if (logs > 1) {
    // More than the message names: "Show all" joins the title's line.
    const QString databaseFile = package->databaseFile();
    // Adds to the one log already there, so i runs from 2 to 7 for seven in all. QFile::copy()
    // never overwrites, so the ASSERT also requires that the call of the previous round has left
    // the incoming name free.
    for (int i = 2; i <= logs; ++i) {
      const QString incoming = databaseFile + QStringLiteral("-wal.incoming");
      ASSERT_TRUE(QFile::copy(sql::setAsideLogs(databaseFile).front().path, incoming));
      sql::setLogAsideListed(databaseFile, incoming, databaseFile + QStringLiteral("-wal.unfitting-%1").arg(i),
                             QStringLiteral("open"));
    }
  }
  for (const QSize size : {QSize(1290, 735), QSize(900, 735), QSize(700, 400)}) {
   // Both orders are tried because they lay the notice out differently: in one the panel is built
   // with the project already open, in the other it is laid out without a project and the notice
   // arrives later.
   for (const bool openedFirst : {true, false}) {
    SCOPED_TRACE(QStringLiteral("%1 logs, %2x%3 %4").arg(logs).arg(size.width()).arg(size.height()).arg(openedFirst ? "opened, then shown" : "shown, then opened").toStdString());
    if (openedFirst) open();
    showPanel(size);
    if (!openedFirst) open();
    auto* message = qobject_cast<QLabel*>(find("set-aside-logs-message"));
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    testing::drainEvents();
    // A wrapped label needs a height that depends on its width. If the label was given the height
    // for a narrower width, it is too tall, and for a wider one too short. This check and the next
    // allow only the needed height plus 2 pixels, so 54 needed means 54 to 56.
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "its message cut short";
    EXPECT_LE(message->height(), message->heightForWidth(message->width()) + 2)
        << "its message stretched over a height laid out for another width, the text sunk below a gap";
    QWidget* notice = find("set-aside-logs-notice");
    QWidget* fold = find("set-aside-logs-fold");
    // Title and button share the heading's line and either may reach lower, so the gap is measured
    // from the lower of the two.
    const int headingBottom = std::max(find("set-aside-logs-title")->geometry().bottom(), fold->geometry().bottom());
    EXPECT_LE(message->y() - headingBottom, 12) << "a gap above the message";
    EXPECT_EQ(notice->height(), notice->heightForWidth(notice->width())) << "the notice laid out for another width";
    auto* band = qobject_cast<QScrollArea*>(find("workspace-notice-band"));
    ASSERT_NE(band, nullptr);
    EXPECT_LE(workTop(), size.height() / 3 + 1);
    band->ensureWidgetVisible(message, 0, 0);
    testing::drainEvents();
    EXPECT_TRUE(whole(message)) << "not every line can be scrolled to";
    // The panel goes before the project closes, and the next run starts with neither, so "shown,
    // then opened" really begins with no project open.
    frame.reset();
    close();
   }
  }
  }
}

// The set-aside log's name and folder break only after a path's separator
// at any width ("project.db-" and "wal" never part), and a copy of the
// message holds them as written.
TEST_F(WorkspaceNoticesTest, FileNamesBreakOnlyAtSeparators) {
  arrange(true, kTwoWaiting);
  showPanel(QSize(1290, 735));
  auto* message = qobject_cast<QLabel*>(find("set-aside-logs-message"));
  ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(package->databaseFile());
  ASSERT_EQ(listed.size(), 1u);
  const QString name = QFileInfo(listed.front().path).fileName();
  const QString folder = QFileInfo(package->databaseFile()).absolutePath();
  ASSERT_TRUE(name.contains(QLatin1Char('-')) && folder.contains(QLatin1Char('/')));
  // The label's text carries invisible joiners that keep names together. `shown` is what gets laid
  // out and searched for spans, while `asWritten`, with the joiners taken out, is what a user
  // should read and copy.
  const QString shown = message->text();
  const QString asWritten = withoutJoiners(shown);
  ASSERT_TRUE(asWritten.contains(name) && asWritten.contains(folder)) << asWritten.toStdString();
  // A half-open range of positions in `shown`, joiners included, which is why the names are looked
  // up and measured in their unbroken form.
  struct Span {
    qsizetype from;
    qsizetype to;
  };
  const Span spans[] = {{shown.indexOf(unbrokenName(name)), shown.indexOf(unbrokenName(name)) + unbrokenName(name).size()},
                        {shown.indexOf(unbrokenName(folder)), shown.indexOf(unbrokenName(folder)) + unbrokenName(folder).size()}};
  // indexOf() gives -1 for a name that is not found, which would make its span meaningless, so the
  // test stops here.
  for (const Span& span : spans) ASSERT_GE(span.from, 0);
  int breaksAtSeparators = 0;
  // The text is laid out directly at 155 widths, 120 to 1198 in steps of 7, without resizing the
  // panel, so breaks are tried at many places in both names.
  for (int width = 120; width <= 1200; width += 7) {
    QTextLayout layout(shown, message->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides how much text this line takes, and thereby where the next line starts.
      line.setLineWidth(width);
      const qsizetype at = line.textStart();
      for (const Span& span : spans) {
        // Only a line that starts inside a name has broken it. For a span from 10 to 20 those are
        // starts 11 to 19: a start at 10 puts the whole name on the new line, and 20 is already
        // past it. The character before the start ends the line above, and must be the separator.
        if (at <= span.from || at >= span.to) continue;
        EXPECT_EQ(shown[at - 1], QLatin1Char('/')) << width << ": " << shown.mid(span.from, at - span.from).toStdString();
        ++breaksAtSeparators;
      }
    }
    layout.endLayout();
  }
  // Without a break inside a span the check in the loop never runs, and the test would pass having
  // proved nothing.
  EXPECT_GT(breaksAtSeparators, 0) << "narrow widths break the folder";

  // Selects the whole message and sends the label a real Ctrl+C, so the label's own copying is
  // what fills the clipboard. The joiners must be gone there, or a pasted path would not match the
  // file on disk.
  message->setSelection(0, static_cast<int>(shown.size()));
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(message, &copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), asWritten);
}

// Only texts that kept edits replaced: the notice says so, not that edits
// were kept, and opens folded; a newly kept edit opens it. The start says
// what the records hold.
TEST_F(WorkspaceNoticesTest, WhatIsHeldIsNamedAsItIs) {
  struct Case {
    const char* name;
    std::vector<KeptEdit> edits;
    const char* heading;
    bool folded;
    const char* start;
  };
  const KeptEdit kept{QStringLiteral("poster/hero/synopsis"), QStringLiteral("Baru"), std::nullopt};
  // The fourth member marks the text as replaced. Apart from target and text, this is all that
  // separates it from `kept`.
  const KeptEdit held{QStringLiteral("poster/hero/tagline"), QStringLiteral("Yang diganti"), std::nullopt, true};
  const Case cases[] = {
      {"only a replaced text", {held}, "1 replaced text is held in case you want it back", true,
       "Texts that kept edits replaced are held in case you want them back: \u201CSaga\u201D (1 text). They are shown "
       "again when the project opens."},
      {"a kept edit", {kept}, "1 text kept when the app ended without saving waits for you", false,
       "Edits that were not saved when the app ended were kept: \u201CSaga\u201D (1 edit). They are offered again "
       "when the project opens."},
      {"both",
       {kept, held, held},
       "1 text kept when the app ended without saving waits for you \u00B7 2 replaced texts are held in case you want "
       "them back",
       false,
       "Edits that were not saved when the app ended were kept: \u201CSaga\u201D (1 edit). Texts that kept edits "
       "replaced are held too: \u201CSaga\u201D (2 texts). All are shown again when their project opens."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(false, c.edits);
    // The records are listed after arrange() has opened the project, so they must outlast the open
    // while their texts still wait. In the case "both" the same held edit is there twice and
    // counts as two texts: entries are not merged by target.
    EXPECT_EQ(keptEditsStartNotice(blockingWait(KeptEdits::list(noticesKeptFolder()))), QString::fromUtf8(c.start));
    showPanel(QSize(1290, 735));
    ASSERT_TRUE(waitUntil([&] { return find("kept-edits-notice")->isVisible(); }));
    EXPECT_EQ(qobject_cast<QLabel*>(find("kept-edits-heading"))->text(), QString::fromUtf8(c.heading));
    // The list's visibility stands for the fold: hidden when only replaced texts are held, shown
    // as soon as one kept edit is among them.
    EXPECT_EQ(find("kept-edits-list")->isVisible(), !c.folded);
    frame.reset();
    close();
  }
  EXPECT_EQ(keptEditsStartNotice({}), QString()) << "nothing held, nothing said";
}

// A store that fails says what was not done and what to do, in words: the
// file by its name, never its path or the system's jargon.
TEST_F(WorkspaceNoticesTest, AFailedStoreSaysWhatToDoInWords) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    const char* words;
  };
  // Only a name for the exceptions to carry; no such file is touched. The expected words show its
  // last part, "poster.json", at most.
  const QString file = QStringLiteral("/home/ada/Projects/x.zelkproject/assets/posters/hero/poster.json");
  // A full disk comes in two forms, a typed file error and the database's own message, and both
  // must give the same words. The texts start in lower case and end with a full stop because the
  // notice puts them after a colon: "Something broke" becomes "something broke."
  const Case cases[] = {
      {"a folder where the document belongs",
       std::make_exception_ptr(fs::UnusableFileException(QStringLiteral("Not a regular file"), file)),
       "something other than a file (a folder or a link) stands where \u201Cposter.json\u201D belongs. Put the file "
       "back as it was, then try again; the text can be copied meanwhile."},
      {"a full disk", std::make_exception_ptr(FileSystemException(FileSystemErrorKind::NoSpace, "Write", file, "No space left on device")),
       "the disk is full. Free some space on it, then try again."},
      {"a full disk, as the database says", std::make_exception_ptr(StateError(QStringLiteral("database or disk is full"))),
       "the disk is full. Free some space on it, then try again."},
      {"a refused write",
       std::make_exception_ptr(FileSystemException(FileSystemErrorKind::AccessDenied, "Write", file, "Permission denied")),
       "the app may not write \u201Cposter.json\u201D. Let it write to the project's folder, then try again."},
      {"another failure", std::make_exception_ptr(StateError(QStringLiteral("Something broke"))),
       "something broke. Copy the text to keep it safe, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString words = keptEditFailureText(c.failure);
    EXPECT_EQ(words, QString::fromUtf8(c.words));
    EXPECT_FALSE(words.contains(QStringLiteral("/home"))) << "a path";
  }

  // On its line: a poster whose document is a folder refuses the kept text.
  arrange(false, {kTwoWaiting[0]});
  // Puts a folder at the very path of the poster's document, so storing the kept text there fails
  // with the first of the cases above.
  fs::removeRecursive(posters()->documentFile(QStringLiteral("hero")));
  fs::createDirectories(posters()->documentFile(QStringLiteral("hero")));
  showPanel(QSize(1290, 735));
  ASSERT_TRUE(waitUntil([&] { return find("kept-edits-notice")->isVisible(); }));
  // The failure line may already be there when the notice appears. Only if it is not does the test
  // press the store button, and then it waits, as the line need not be there when click() returns.
  auto* failure = qobject_cast<QLabel*>(find("kept-edit-failure"));
  if (failure == nullptr) {
    qobject_cast<QPushButton*>(find("kept-edit-store"))->click();
    ASSERT_TRUE(waitUntil([&] { return find("kept-edit-failure") != nullptr; }));
    failure = qobject_cast<QLabel*>(find("kept-edit-failure"));
  }
  EXPECT_TRUE(failure->text().startsWith(QStringLiteral("The kept text was not put in place: something other than a file")))
      << failure->text().toStdString();
  EXPECT_TRUE(whole(failure));
}

}  // namespace
}  // namespace zelk
