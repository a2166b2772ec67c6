// Writing a story out as Markdown, plain text and DOCX: the exact texts, the
// package a word processor reads, and files replaced only whole.
#include "core/errors.h"
#include "features/story/application/story_exporters.h"
#include "features/story/data/story_repository_impl.h"
#include "story/story_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"
#include "support/thrown.h"
#include "support/ui_hold_meter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>

namespace zelk::testing {
namespace {

// Builds small stories in a test database and checks what the Markdown, plain text and DOCX
// exporters make of them, first as text in memory and then as files on disk. The fixture supplies
// the repository, the package folder and a sample saga; the DOCX fixture derived from it adds a
// story full of awkward characters and helpers that read the archive back. writeExport takes the
// package and the exports folder inside it and yields the path written, which the tests open
// again. Other tests make an export fail and look at what is left in the folder.
class StoryExportTest : public StoryDatabaseTest {
 protected:
  StoryRepositoryImpl repository{database, kProject, clock};
  QString package() const { return dir.path() + QStringLiteral("/package"); }
  // Just a path: the folder does not exist until an export makes it, and the tests of the unknown
  // story and of the link rely on that.
  QString folder() const { return package() + QStringLiteral("/exports"); }

  // Saga: chapter One with drafts A and B, chapter Two with draft C.
  void addSaga(const QString& synopsis = QStringLiteral("S")) {
    addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
    // Without a WHERE this sets the synopsis of every story in the table, so it has to run while
    // the saga is the only one.
    exec(QStringLiteral("UPDATE stories SET synopsis = ?"), {synopsis});
    addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("One"), 0);
    addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Two"), 1);
    addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Dock"));
    addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Gate"));
    addScene(QStringLiteral("c"), QStringLiteral("s1"), QStringLiteral("c2"), QStringLiteral("Hall"));
    // The line breaks and spaces around "A" are there to be trimmed: both text formats are
    // expected to hold a bare "A".
    repository.saveSceneDraft(QStringLiteral("a"), QStringLiteral("\n A \n"));
    repository.saveSceneDraft(QStringLiteral("b"), QStringLiteral("B"));
    repository.saveSceneDraft(QStringLiteral("c"), QStringLiteral("C"));
    // Other beats are never exported.
    addBeat(QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("an action beat"));
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
};

TEST_F(StoryExportTest, TheSagaAsMarkdownAndPlainText) {
  addSaga();
  const QString separator(40, QLatin1Char('='));
  // Plain text leaves out the synopsis and the scene titles, parts drafts by a blank line and puts
  // a row of forty "=" between chapters. Markdown, below, keeps the synopsis and turns each title
  // into a heading one level below its parent's.
  EXPECT_EQ(StoryTxtExporter().exportStory(repository, QStringLiteral("s1")),
            QStringLiteral("Saga\n\nOne\n\nA\n\nB\n\n\n") + separator + QStringLiteral("\n\nTwo\n\nC"));
  EXPECT_EQ(StoryMarkdownExporter().exportStory(repository, QStringLiteral("s1")),
            QStringLiteral("# Saga\n\nS\n\n## One\n\n### Dock\n\nA\n\n### Gate\n\nB\n\n## Two\n\n### Hall\n\nC"));

  const QString text = blockingWait(
      StoryTxtExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()));
  EXPECT_EQ(text, folder() + QStringLiteral("/story.txt"));
  // The text file ends with a line break that exportStory does not return, while the Markdown file
  // ends as its string does.
  EXPECT_TRUE(read(text).endsWith("\n\nTwo\n\nC\n"));
  const QString markdown =
      blockingWait(StoryMarkdownExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()));
  EXPECT_TRUE(read(markdown).endsWith("### Hall\n\nC"));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{"story.md", "story.txt"}));
}

// On a slow disk the export's folder is made and its file written on a
// worker: the window's thread, which runs the export, waits for no flush.
TEST_F(StoryExportTest, EachFormatIsWrittenIntoANewFolderWithNoFlushOnTheCallersThread) {
  addSaga();
  const struct {
    const char* name;
    std::function<QCoro::Task<QString>(const QString& folder)> write;
    // The first bytes are enough to tell the formats apart; "PK" opens a zip archive, which a DOCX
    // file is.
    QByteArray begins;
  } formats[] = {
      {"markdown", [&](const QString& into) {
         return StoryMarkdownExporter().writeExport(&repository, QStringLiteral("s1"), package(), into);
       }, "# Saga"},
      {"text", [&](const QString& into) {
         return StoryTxtExporter().writeExport(&repository, QStringLiteral("s1"), package(), into);
       }, "Saga"},
      {"docx", [&](const QString& into) {
         return StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), into);
       }, "PK"},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    // A folder of its own for each format, so that each export has to create one instead of
    // finding the one made before it.
    const QString into = package() + QStringLiteral("/exports/") + QLatin1String(format.name);
    // Set up before the write and alive until the check below, so that it sees the flushes of the
    // whole export. An empty list means that the calling thread made none.
    SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
    const QString written = blockingWait(format.write(into));
    EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
    EXPECT_EQ(QFileInfo(written).path(), into);
    EXPECT_TRUE(read(written).startsWith(format.begins));
  }
}

TEST_F(StoryExportTest, SeparatorsTitlesAndBlankDrafts) {
  addStory(QStringLiteral("s1"), QStringLiteral("#1 *Saga*"));
  exec(QStringLiteral("UPDATE stories SET synopsis = ''"));
  // Three chapters give two separators: one stands between neighbours and none after the last.
  for (int i = 0; i < 3; ++i) {
    addChapter(QStringLiteral("c%1").arg(i), QStringLiteral("s1"), QStringLiteral("## Book %1").arg(i), i);
  }
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c0"), QStringLiteral("*Blank*"));
  // A draft of mere white space counts as blank. Plain text then shows nothing for the scene, and
  // Markdown keeps its heading with no paragraph under it.
  repository.saveSceneDraft(QStringLiteral("a"), QStringLiteral(" \n\t"));
  const QString text = StoryTxtExporter().exportStory(repository, QStringLiteral("s1"));
  EXPECT_EQ(text.count(QString(40, QLatin1Char('='))), 2);
  EXPECT_TRUE(text.startsWith(QStringLiteral("#1 *Saga*\n\n## Book 0\n\n\n====")));
  // Titles are copied without escaping, so "## Book 0" becomes "## ## Book 0". The empty synopsis
  // leaves no paragraph and no extra blank line.
  EXPECT_EQ(StoryMarkdownExporter().exportStory(repository, QStringLiteral("s1")),
            QStringLiteral("# #1 *Saga*\n\n## ## Book 0\n\n### *Blank*\n\n## ## Book 1\n\n## ## Book 2"));

  // Added after the UPDATE above, so this story still has the fixture's synopsis "s", which
  // Markdown shows and plain text does not. With no chapters, the title stands alone without a
  // separator or a trailing line break.
  addStory(QStringLiteral("s2"), QStringLiteral("Alone"));
  EXPECT_EQ(StoryTxtExporter().exportStory(repository, QStringLiteral("s2")), QStringLiteral("Alone"));
  EXPECT_EQ(StoryMarkdownExporter().exportStory(repository, QStringLiteral("s2")), QStringLiteral("# Alone\n\ns"));
}

TEST_F(StoryExportTest, AnUnknownStoryFailsBeforeAnyFile) {
  const auto markdown = [&] {
    blockingWait(StoryMarkdownExporter().writeExport(&repository, QStringLiteral("none"), package(), folder()));
  };
  const auto docx = [&] {
    blockingWait(StoryDocxExporter().writeExport(&repository, QStringLiteral("none"), package(), folder()));
  };
  // The DOCX export has to be tried first: the Markdown one makes the folder before it fails, and
  // the check that no folder exists would then prove nothing.
  EXPECT_EQ(failureOf<StateError>(docx), QStringLiteral("Story not found"));
  EXPECT_FALSE(QDir(folder()).exists()) << "the DOCX exporter reads the story first";
  EXPECT_EQ(failureOf<StateError>(markdown), QStringLiteral("Story not found"));
  EXPECT_TRUE(QDir(folder()).exists()) << "the text exporters make the folder first";
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{});
}

TEST_F(StoryExportTest, AFailedReplacementKeepsThePreviousExportAndLeavesNoTemporaryFile) {
  addSaga();
  // Something the new file cannot be renamed over.
  ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/story.docx")));
  // A file inside the folder that blocks the name: if the export cleared the folder away to make
  // room, this file would be gone at the end.
  QFile kept(folder() + QStringLiteral("/story.docx/kept"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  EXPECT_THROW(blockingWait(StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder())),
               FileSystemException);
  // Hidden names are listed as well, so a leftover temporary file whose name starts with a dot
  // would be seen.
  EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"story.docx"});
  EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/story.docx/kept")));
}

// A package copied or synced from elsewhere may hold a link where its
// exports folder should be: no export may replace the user's file of the
// same name in the folder it leads to.
TEST_F(StoryExportTest, AnExportsFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  addSaga();
  const QString outside = dir.path() + QStringLiteral("/Documents");
  // The names that the three exporters write, in sorted order so that the list can be compared
  // with the folder's listing as it stands.
  const QStringList kept{"story.docx", "story.md", "story.txt"};
  for (const QString& name : kept) writeTextFile(outside + QLatin1Char('/') + name, "the user's " + name.toUtf8());
  ASSERT_TRUE(QDir().mkpath(package()));
  // The package exists but its exports folder does not, so the link can take that name. It leads
  // out of the package to the user's documents.
  ASSERT_TRUE(QFile::link(outside, folder()));
  const std::function<QCoro::Task<QString>()> exports[] = {
      [&] { return StoryMarkdownExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()); },
      [&] { return StoryTxtExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()); },
      [&] { return StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()); },
  };
  for (const auto& write : exports) {
    const auto error = thrownBy<FileSystemException>([&] { blockingWait(write()); });
    ASSERT_TRUE(error);
    // The message is compared too, because another file error of the same type would otherwise
    // pass for the refusal.
    EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
  }
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), kept);
  // The listing above shows that no file was added or removed; the contents show that none was
  // overwritten.
  for (const QString& name : kept) EXPECT_EQ(read(outside + QLatin1Char('/') + name), "the user's " + name.toUtf8());
}

TEST(StoryDocxEscapeTest, EscapesMarkupAndLeavesOutWhatXmlForbids) {
  // The "x" between 0xD800 and 0xDC00 keeps the two surrogates apart; side by side they would form
  // a valid character. The emoji is a proper pair and has to survive.
  const QString text = QStringLiteral("a&b<c>d\"e'f") + QChar(0x0B) + QChar(0x0C) + QStringLiteral("\t\r\n") +
                       QChar(0xFFFF) + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) +
                       QStringLiteral("ü€😀") + QChar(0x7F);
  // XML 1.0 allows tab, carriage return, line feed and 0x7F, so these stay, while the other
  // control characters, 0xFFFE, 0xFFFF and lone surrogates are dropped without a substitute.
  EXPECT_EQ(StoryDocxExporter::escapeXml(text),
            QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f\t\r\nxü€😀") + QChar(0x7F));
}

class StoryDocxTest : public StoryExportTest {
 protected:
  void addTrickyStory() {
    // The title holds all five characters that the exporter writes as entities: ampersand,
    // apostrophe, both angle brackets and the double quote.
    addStory(QStringLiteral("s1"), QStringLiteral("Tom & Jerry's <\"Tale\">"));
    exec(QStringLiteral("UPDATE stories SET synopsis = 'A short tale'"));
    addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("One"), 0);
    addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Two"), 1);
    addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Empty"));
    addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c2"), QStringLiteral("Rain"));
    // Scene "a" gets no draft, so it should yield a heading alone. This draft has blank lines at
    // both ends to be trimmed, one in the middle to be kept, and characters that XML forbids
    // inside its words.
    repository.saveSceneDraft(QStringLiteral("b"),
                              QStringLiteral("\r\n\r\nFirst") + QChar(0x0B) + QStringLiteral(" line\r\n\r\nLast") +
                                  QChar(0x0C) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral(" line\r\n\r\n"));
  }
  // Reads the archive with a separate program, so a fault shared by the exporter and its own
  // reader could not hide. A missing program, a time-out or a failing exit code gives a marker
  // that matches no expected text.
  static QString unzip(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) return QStringLiteral("<unzip failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  static bool wellFormed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) reader.readNext();
    // The loop above also stops at the first error, so reaching the end proves nothing until
    // hasError is asked.
    return !reader.hasError();
  }
};

TEST_F(StoryDocxTest, WritesTheSixPartsThatAWordProcessorReads) {
  addTrickyStory();
  const QString file =
      blockingWait(StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()));
  EXPECT_EQ(file, folder() + QStringLiteral("/story.docx"));
  // -Z1 prints one name to a line in the archive's own order, so this fixes the order of the parts
  // along with their names.
  EXPECT_EQ(unzip({QStringLiteral("-Z1"), file}),
            QStringLiteral("[Content_Types].xml\n_rels/.rels\ndocProps/core.xml\nword/_rels/document.xml.rels\n"
                           "word/document.xml\nword/styles.xml\n"));
  // -t unpacks each entry and compares its checksum, which the list of names does not do.
  EXPECT_TRUE(unzip({QStringLiteral("-t"), file}).contains(QStringLiteral("No errors detected")));

  const auto parts = StoryDocxExporter::documentParts(repository, QStringLiteral("s1"));
  // An ASSERT, because the checks below index into the list. The indexes follow the order of the
  // archive: 1 is _rels/.rels, 2 docProps/core.xml, 4 word/document.xml and 5 word/styles.xml.
  ASSERT_EQ(parts.size(), 6u);
  for (const auto& [name, xml] : parts) {
    EXPECT_TRUE(wellFormed(xml)) << name.toStdString();
    // unzip reads "[" in a name as a pattern.
    QString pattern = name;
    pattern.replace(QLatin1Char('['), QStringLiteral("\\["));
    // Ties the two views together: the bytes in the archive are those of documentParts, so the
    // exact texts below hold for the written file as well.
    EXPECT_EQ(unzip({QStringLiteral("-p"), file, pattern}).toUtf8(), xml) << name.toStdString();
  }
  const QString title = QStringLiteral("Tom &amp; Jerry&apos;s &lt;&quot;Tale&quot;&gt;");
  EXPECT_EQ(QString::fromUtf8(parts[2].second),
            QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><cp:coreProperties )"
                           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
                           R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>)") +
                title + QStringLiteral("</dc:title></cp:coreProperties>"));
  // Builds one expected paragraph. The text goes in as given and so must already be escaped; with
  // no style the properties element is left out altogether.
  const auto p = [](const QString& text, const char* style = nullptr) {
    return QStringLiteral("<w:p>") +
           (style ? QStringLiteral(R"(<w:pPr><w:pStyle w:val="%1"/></w:pPr>)").arg(QLatin1String(style)) : QString()) +
           QStringLiteral(R"(<w:r><w:t xml:space="preserve">)") + text + QStringLiteral("</w:t></w:r></w:p>");
  };
  // The draft becomes three paragraphs: "First line" without its 0x0B, an empty one for the blank
  // line, and "Last? line" without 0x0C and 0xFFFF. The scene with no draft adds nothing after its
  // heading.
  EXPECT_EQ(QString::fromUtf8(parts[4].second),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                           "<w:body>") +
                p(title, "Title") + p(QStringLiteral("A short tale")) + p(QStringLiteral("One"), "Heading1") +
                p(QStringLiteral("Empty"), "Heading2") + p(QStringLiteral("Two"), "Heading1") +
                p(QStringLiteral("Rain"), "Heading2") + p(QStringLiteral("First line")) + p(QString()) +
                // The database keeps text as UTF-8, into which the unpaired
                // surrogate went as "?".
                p(QStringLiteral("Last? line")) +
                QStringLiteral(R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
                               R"(w:bottom="1440" w:left="1440"/></w:sectPr></w:body></w:document>)"));
  // The ids Title, Heading1 and Heading2 have to match the w:pStyle values in the document part,
  // or its paragraphs would refer to styles that do not exist.
  EXPECT_EQ(QString::fromUtf8(parts[5].second),
            QStringLiteral(
                R"(<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                R"(<w:style w:type="paragraph" w:styleId="Normal" w:default="1"><w:name w:val="Normal"/></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/></w:style></w:styles>)"));
  // The two targets are paths of parts in this same archive; a reader finds the document and its
  // title through them, so renaming a part means changing them too.
  EXPECT_EQ(QString::fromUtf8(parts[1].second),
            QStringLiteral(
                R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)"));

  // A second export replaces the first whole.
  blockingWait(StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()));
  // Hidden files are included, so one name in the list also means that no temporary file stayed
  // behind.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"story.docx"});
}

TEST_F(StoryDocxTest, AWordProcessorReadsTheTextBackWithoutTheLeftOutCharacters) {
  addTrickyStory();
  const QString file =
      blockingWait(StoryDocxExporter().writeExport(&repository, QStringLiteral("s1"), package(), folder()));
  // Its own profile under the test's temporary HOME, and a time-out.
  const QString profile = QUrl::fromLocalFile(dir.path() + QStringLiteral("/office-profile")).toString();
  const QString out = dir.path() + QStringLiteral("/converted");
  QProcess office;
  office.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                out, file});
  // Skips only when the program cannot be started. Once it runs, failing to finish within two
  // minutes fails the test.
  if (!office.waitForStarted(10'000)) GTEST_SKIP() << "soffice is not installed (scripts/bootstrap installs it)";
  ASSERT_TRUE(office.waitForFinished(120'000)) << "soffice did not finish";
  // The converter names its output after the input, so story.docx becomes story.txt in the output
  // folder.
  const QString text = QString::fromUtf8(read(out + QStringLiteral("/story.txt")));
  QString withoutMark = text;
  // The converted file may begin with a byte order mark, which would otherwise become part of the
  // title and break the comparison.
  if (withoutMark.startsWith(QChar(0xFEFF))) withoutMark.remove(0, 1);
  // The empty string after "First line" is the draft's blank line; the one at the end is what
  // split leaves after the last line break.
  EXPECT_EQ(withoutMark.split(QRegularExpression(QStringLiteral("\r?\n"))),
            (QStringList{"Tom & Jerry's <\"Tale\">", "A short tale", "One", "Empty", "Two", "Rain", "First line", "",
                         "Last? line", ""}));
}

}  // namespace
}  // namespace zelk::testing
