// The table generator itself: mistakes in a declaration stop the build with
// a message that names the place, and an unchanged declaration leaves its
// generated files untouched so nothing recompiles.
#include "support/python.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Outcome of one run. The errors are the trimmed standard error, so a one-line message holds no
// newline at all.
struct GeneratorRun {
  int exitCode;
  QString errors;
};

// googletest builds a new fixture for each test, so no test sees another's tables. Within one test
// the folder stays, and a second generate() meets the output of the first.
class TablegenTest : public ::testing::Test {
 protected:
  // Truncates, so writing a name again replaces its text. QFile closes on return, which puts the
  // bytes in place before a generator starts. A failed ASSERT leaves only this helper, not the
  // calling test.
  void write(const QString& name, const QByteArray& text) {
    QFile file(m_folder.path() + QStringLiteral("/tables/") + name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // Needs ZELK_SOURCE_DIR in the environment to find the script. A timeout is recorded as a
  // failure, but the test goes on.
  GeneratorRun generate() {
    QProcess process;
    process.start(testing::pythonInterpreter(),
                  {qEnvironmentVariable("ZELK_SOURCE_DIR") + QStringLiteral("/tools/tablegen/tablegen.py"),
                   QStringLiteral("--tables"), m_folder.path() + QStringLiteral("/tables"), QStringLiteral("--out"),
                   outFolder()});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()).trimmed()};
  }
  QString outFolder() const { return m_folder.path() + QStringLiteral("/out"); }

  QTemporaryDir m_folder;
};

// The tests derive their inputs from this text by plain replacement, so its exact spelling and
// line order matter. `kind = "TEXT"` occurs twice; a case that means one column must include a
// neighbouring line.
const QByteArray kValid = R"([[table]]
name = "Notes"
row = "Note"
since = 3
primary_key = ["id"]
companion = true

[[table.column]]
field = "id"
kind = "TEXT"

[[table.column]]
field = "body"
kind = "TEXT"
default = ""
)";

TEST_F(TablegenTest, RejectsMistakesNamingWhereTheyAre) {
  // One edit of kValid, `from` becoming `to`, and the start of the message expected after
  // "tablegen: ".
  struct Case {
    const char* mistake;
    QByteArray from;
    QByteArray to;
    const char* message;
  };
  const Case cases[] = {
      {"misspelt column key", "default = \"\"", "defualt = \"\"",
       "notes.toml: table Notes column body: unknown key 'defualt' (known: autoincrement, "},
      {"misspelt table key", "companion = true", "companion = true\nprimary = [\"id\"]",
       "notes.toml: table Notes: unknown key 'primary' (known: column, companion, "},
      {"table missing from the registry", "name = \"Notes\"", "name = \"Jottings\"",
       "notes.toml: table Jottings: 'jottings' is not in registry.txt"},
      {"C++ keyword without cpp_name", "field = \"body\"", "field = \"operator\"",
       "notes.toml: table Notes column operator: 'operator' is a C++ keyword or macro; give a cpp_name such as 'operator_'"},
      {"default of the wrong kind", "default = \"\"", "default = 0",
       "notes.toml: table Notes column body: a TEXT default must be a string"},
      {"unknown kind", "kind = \"TEXT\"\ndefault", "kind = \"BLOB\"\ndefault",
       "notes.toml: table Notes column body: kind must be one of TEXT, INTEGER, REAL, BOOLEAN, DATETIME, not 'BLOB'"},
      {"key naming no field", "primary_key = [\"id\"]", "primary_key = [\"ident\"]",
       "notes.toml: table Notes: primary_key names 'ident', which is no field of this table"},
      {"insert leaving out a required column", "companion = true", "companion = true\ninsert_omit = [\"id\"]",
       "notes.toml: table Notes: insert_omit names 'id', which an insert must give"},
      {"autoincrement on a TEXT column", "kind = \"TEXT\"\n\n[[table.column]]\nfield = \"body\"",
       "kind = \"TEXT\"\nautoincrement = true\n\n[[table.column]]\nfield = \"body\"",
       "notes.toml: table Notes column id: only an INTEGER column can be autoincrement"},
      {"field colliding with a generated member", "field = \"body\"", "field = \"toString\"",
       "notes.toml: table Notes column toString: 'toString' is a member of Note already; give a cpp_name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    write(QStringLiteral("registry.txt"), "notes\n");
    QByteArray text = kValid;
    // A replacement that finds nothing would leave the declaration valid and the case would test
    // no mistake.
    ASSERT_TRUE(text.contains(c.from));
    // The edit starts from a new copy of kValid and overwrites the previous notes.toml, so
    // mistakes do not add up.
    write(QStringLiteral("notes.toml"), text.replace(c.from, c.to));
    const GeneratorRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    // Unknown keys also list the known ones; the start says where.
    EXPECT_TRUE(run.errors.startsWith(QStringLiteral("tablegen: ") + QString::fromUtf8(c.message))) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QLatin1Char('\n')));
  }

  // The loop left a faulty notes.toml; it must be valid again, or its own mistake could be
  // reported instead of the duplicate.
  write(QStringLiteral("notes.toml"), kValid);
  // `Note"` matches the row name but not `Notes"`, so the row becomes Other while the table name
  // still clashes.
  write(QStringLiteral("more.toml"), QByteArray(kValid).replace("Note\"", "Other\""));
  EXPECT_EQ(generate().errors, QStringLiteral("tablegen: notes.toml: table Notes: 'notes' is declared in more.toml too"));
}

TEST_F(TablegenTest, RewritesOnlyChangedFilesAndDropsStaleOnes) {
  write(QStringLiteral("registry.txt"), "notes\nnotebooks\n");
  write(QStringLiteral("notes.toml"), kValid);
  // Declares table Notebooks with row Notebook in a file named old.toml. The output is old.cpp and
  // old.h: the names follow the declaration file, not the table.
  write(QStringLiteral("old.toml"), QByteArray(kValid).replace("Notes", "Notebooks").replace("Note\"", "Notebook\""));
  ASSERT_EQ(generate().exitCode, 0);
  const QStringList files = QDir(outFolder()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, (QStringList{QStringLiteral("notes.cpp"), QStringLiteral("notes.h"), QStringLiteral("old.cpp"),
                                QStringLiteral("old.h"), QStringLiteral("table_registry.cpp")}));

  const QString header = outFolder() + QStringLiteral("/notes.h");
  {
    QFile file(header);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A modification time far in the past shows up any rewrite, which would set the present time.
    // ReadWrite without Truncate keeps the content, and the block closes the file before the next
    // run.
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
  }
  // The registry still lists notebooks; the run must succeed although no file declares that table
  // now.
  QFile::remove(m_folder.path() + QStringLiteral("/tables/old.toml"));
  // The input's bytes and time change but its output does not, so the header can stay untouched
  // only if the generator goes by the output.
  write(QStringLiteral("notes.toml"), QByteArray("# A comment changes no output.\n") + kValid);
  ASSERT_EQ(generate().exitCode, 0);
  EXPECT_EQ(QFileInfo(header).lastModified().toSecsSinceEpoch(), 1000000000);
  EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("notes.cpp"), QStringLiteral("notes.h"), QStringLiteral("table_registry.cpp")}));
}

}  // namespace
}  // namespace zelk
