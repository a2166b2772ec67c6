// Every table of the generated registry, checked from its spec alone: what
// the database stores matches the declaration, inserts of only the required
// values read back the defaults, the integrity check names each field, keys
// and checks hold, and columns added by upgrades fill existing rows. Tables
// declared later are covered without touching this file.
#include "database/project/tables/table_registry.h"
#include "database/sql/database.h"
#include "database/sql/row_json.h"
#include "database/sql/table_runtime.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using sql::ColumnKind;
using sql::ColumnSpec;
using sql::Database;
using sql::FieldValue;
using sql::Slot;
using sql::SqlValue;
using sql::TableSpec;

std::span<const TableSpec* const> tables() { return db::registeredTables(); }

QString sqlName(const char* name) { return sql::quoteIdentifier(QLatin1String(name)); }

// A value of the column's kind that differs per `seed`.
FieldValue sampleValue(const ColumnSpec& column, int seed) {
  // With seed 1 a text column whose field is `title` gets "title-1", an integer column 8 and a
  // real one 3.5. Booleans can only alternate: odd seeds give false and even ones true, so seeds 1
  // and 3 agree there.
  switch (column.kind) {
    case ColumnKind::Text: return QStringLiteral("%1-%2").arg(QLatin1String(column.field)).arg(seed);
    case ColumnKind::Integer: return std::int64_t{7 + seed};
    case ColumnKind::Real: return 2.5 + seed;
    case ColumnKind::Boolean: return seed % 2 == 0;
    case ColumnKind::DateTime: return DateTime::fromSecondsSinceEpoch(1700000000 + seed);
  }
  return {};
}

// True for a column of the primary key or of any unique key. Composite keys count in full, so
// requiredSlots fills each of their columns that is not autoincrement, and the upgrade test
// refuses them all.
bool isKeyColumn(const TableSpec& table, std::size_t index) {
  const auto inKey = [index](const sql::KeySpec& key) {
    const auto columns = key.columnIndexes();
    return std::find(columns.begin(), columns.end(), index) != columns.end();
  };
  if (inKey(table.primaryKey)) return true;
  return std::any_of(table.uniqueKeys().begin(), table.uniqueKeys().end(), inKey);
}

// The required values, plus every key column that is not autoincrement, so
// that two bundles of different seeds never collide.
std::vector<Slot> requiredSlots(const TableSpec& table, int seed) {
  // Slot i belongs to column i; the extra slot at the end is not filled here. Slots left untouched
  // are absent, not null, and an absent one lets the column's default apply.
  std::vector<Slot> slots(table.columnCount + 1);
  for (std::size_t i = 0; i < table.columnCount; ++i) {
    const ColumnSpec& column = table.columnData[i];
    // A key column that has a default or allows NULL is filled too; otherwise two rows could share
    // the default, or NULLs, which SQLite treats as distinct in a unique key, would hide a clash.
    // Autoincrement columns stay absent so that SQLite assigns the number.
    if (column.isRequired() || (isKeyColumn(table, i) && !column.autoincrement)) {
      slots[i] = Slot{true, sampleValue(column, seed)};
    }
  }
  return slots;
}

std::unique_ptr<Database> databaseWithAllTables() {
  auto database = std::make_unique<Database>(QStringLiteral(":memory:"));
  for (const TableSpec* table : tables()) database->createTable(*table);
  return database;
}

int countRows(Database& database, const TableSpec& table) {
  return static_cast<int>(
      database.query(QStringLiteral("SELECT count(*) FROM ") + sqlName(table.sqlName)).at(0).at(0).integer());
}

// Turns the outcome of a write into a number: 0 when nothing is thrown, otherwise SQLite's
// extended code. Exceptions of unrelated types pass through and fail the test.
int sqliteCode(const std::function<void()>& write) {
  try {
    write();
  } catch (const sql::SqliteException& error) {
    return error.extendedResultCode();
  }
  return 0;
}

TEST(TableRegistry, FollowsRegistryOrderAndFindsTablesByName) {
  // Needs ZELK_SOURCE_DIR in the environment; without it the path would begin at "/src" instead of
  // in the source tree.
  QFile file(qEnvironmentVariable("ZELK_SOURCE_DIR") + QStringLiteral("/src/database/project/tables/registry.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList order;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QString name = line.trimmed();
    if (!name.isEmpty() && !name.startsWith(QLatin1Char('#'))) order << name;
  }
  ASSERT_FALSE(tables().empty());
  // indexOf gives -1 for a table that the text file does not list, and -1 is not greater than this
  // starting value, so even a first unlisted table fails. The strict comparison also rejects a
  // table registered twice. Names in the file that have no registered table are tolerated.
  qsizetype previous = -1;
  for (const TableSpec* table : tables()) {
    const qsizetype position = order.indexOf(QLatin1String(table->sqlName));
    EXPECT_GT(position, previous) << table->sqlName;
    previous = position;
    EXPECT_EQ(db::findRegisteredTable(table->sqlName), table);
  }
  EXPECT_EQ(db::findRegisteredTable("no_such_table"), nullptr);

  // Summed from the specs, so an index left out of the generated statements, or one generated
  // without a declaration, shifts the count.
  std::size_t declaredIndexes = 0;
  for (const TableSpec* table : tables()) declaredIndexes += table->indexCount;
  EXPECT_EQ(db::createIndexStatements().size(), declaredIndexes);
}

TEST(TableRegistry, StoredSchemaMatchesEachDeclaration) {
  auto database = databaseWithAllTables();
  for (const TableSpec* table : tables()) {
    SCOPED_TRACE(table->sqlName);
    QString expected = QString::fromUtf8(table->createSql);
    // SQLite keeps the statement's text but drops IF NOT EXISTS from its opening and does not keep
    // the final semicolon. The declared text is adjusted the same way, so the rest can be compared
    // character by character.
    expected.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
    expected.chop(1);  // the ";"
    EXPECT_EQ(database->query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                              {table->sqlName})
                  .at(0)
                  .at(0)
                  .text(),
              expected);

    const auto info = database->query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                                      {table->sqlName});
    ASSERT_EQ(info.size(), table->columnCount);
    const auto keys = table->primaryKey.columnIndexes();
    for (std::size_t i = 0; i < table->columnCount; ++i) {
      const ColumnSpec& column = table->columnData[i];
      SCOPED_TRACE(column.field);
      EXPECT_EQ(info[i]["name"].text(), QLatin1String(column.sqlName));
      const bool realColumn = column.kind == ColumnKind::Real;
      const bool textColumn = column.kind == ColumnKind::Text;
      EXPECT_EQ(info[i]["type"].text(), realColumn ? QStringLiteral("REAL") : textColumn ? QStringLiteral("TEXT")
                                                                                          : QStringLiteral("INTEGER"));
      EXPECT_EQ(info[i]["notnull"].integer(), column.nullable ? 0 : 1);
      if (column.defaultSql == nullptr) {
        EXPECT_TRUE(info[i]["dflt_value"].isNull());
      } else {
        // SQLite reports an expression default without its outer parentheses.
        QString expected = QString::fromUtf8(column.defaultSql);
        // Removes one pair only: "(1 + 2)" becomes "1 + 2", while a plain literal such as "0" is
        // left alone.
        if (expected.startsWith('(') && expected.endsWith(')')) expected = expected.mid(1, expected.size() - 2);
        EXPECT_EQ(info[i]["dflt_value"].text(), expected);
      }
      const auto key = std::find(keys.begin(), keys.end(), i);
      // pk is 0 outside the primary key, else the position in the key counted from 1: the second
      // column of a composite key has offset 1 and reports 2. Key order may differ from column
      // order.
      EXPECT_EQ(info[i]["pk"].integer(), key == keys.end() ? 0 : (key - keys.begin()) + 1);
      // Field and SQL names follow the naming rule unless declared otherwise.
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z][a-z0-9_]*$")).match(QLatin1String(column.sqlName)).hasMatch());
      EXPECT_GE(column.since, table->since);
      const QString definition = QString::fromUtf8(column.definitionSql);
      EXPECT_TRUE(definition.startsWith(sqlName(column.sqlName) + QLatin1Char(' ')));
      if (column.kind == ColumnKind::Boolean) {
        EXPECT_STREQ(column.constraintSql, ("CHECK (" + sqlName(column.sqlName).toStdString() + " IN (0, 1))").c_str());
      } else if (column.autoincrement) {
        EXPECT_STREQ(column.constraintSql, "PRIMARY KEY AUTOINCREMENT");
      } else {
        EXPECT_EQ(column.constraintSql, nullptr);
      }
      if (column.constraintSql != nullptr) {
        EXPECT_TRUE(definition.endsWith(QLatin1Char(' ') + QLatin1String(column.constraintSql)));
      }
    }
  }
}

TEST(TableRegistry, InsertOfOnlyRequiredValuesReadsBackDefaultsAndNulls) {
  auto database = databaseWithAllTables();
  for (const TableSpec* table : tables()) {
    SCOPED_TRACE(table->sqlName);
    const std::vector<Slot> slots = requiredSlots(*table, 1);
    // Read before the insert and from SQLite's own clock, so it is a lower bound for a column
    // filled by CURRENT_TIMESTAMP.
    const std::int64_t now = database->query(QStringLiteral("SELECT CAST(strftime('%s', 'now') AS INTEGER)")).at(0).at(0).integer();
    database->insert(sql::BundleRef(*table, slots));

    const auto stored = database->selectRows(*table);
    ASSERT_EQ(stored.size(), 1u);
    for (std::size_t i = 0; i < table->columnCount; ++i) {
      const ColumnSpec& column = table->columnData[i];
      SCOPED_TRACE(column.field);
      const SqlValue& value = stored[0].at(i);
      if (slots[i].present) {
        EXPECT_EQ(value, slots[i].value.toSqlValue());
      } else if (column.autoincrement) {
        EXPECT_EQ(value, SqlValue(1));
      } else if (column.defaultSql == nullptr) {
        EXPECT_TRUE(value.isNull());
      } else if (QString::fromUtf8(column.defaultSql).contains(QStringLiteral("CURRENT_TIMESTAMP"))) {
        // Such a default cannot be evaluated a second time and compared, as the clock may have
        // moved on. Any value from now to now + 5 seconds is accepted.
        EXPECT_GE(value.integer(), now);
        EXPECT_LE(value.integer(), now + 5);
      } else {
        // SQLite itself evaluates the default, so literals and expressions need no parsing here. A
        // REAL column turns a default of 1 into 1.0 while the bare SELECT gives an integer, which
        // is why reals are compared after toReal.
        const SqlValue expected =
            database->query(QStringLiteral("SELECT ") + QString::fromUtf8(column.defaultSql)).at(0).at(0);
        if (column.kind == ColumnKind::Real) {
          EXPECT_DOUBLE_EQ(sql::toReal(value), sql::toReal(expected));
        } else {
          EXPECT_EQ(value, expected);
        }
      }
    }

    // The generated row type reads the same row, also under a table prefix,
    // and its text and JSON forms list the fields in column order.
    ASSERT_NE(table->readTypedRow, nullptr);
    const std::vector<FieldValue> typed = table->readTypedRow(stored[0], {});
    EXPECT_EQ(typed, sql::readFields(*table, stored[0], {}));
    QString prefixed = QStringLiteral("SELECT ");
    for (std::size_t i = 0; i < table->columnCount; ++i) {
      if (i > 0) prefixed += QStringLiteral(", ");
      // Renames each column to "t." plus its name, so reading with the prefix "t" has to find the
      // same fields as reading the plain row without one.
      prefixed += sqlName(table->columnData[i].sqlName) + QStringLiteral(" AS ") +
                  sqlName((QByteArray("t.") + table->columnData[i].sqlName).constData());
    }
    const auto aliased = database->query(prefixed + QStringLiteral(" FROM ") + sqlName(table->sqlName));
    EXPECT_EQ(table->readTypedRow(aliased.at(0), "t"), typed);

    const Json json = sql::fieldsToJson(*table, typed);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    std::vector<std::string> fields;
    for (const ColumnSpec& column : table->columns()) fields.emplace_back(column.field);
    EXPECT_EQ(keys, fields);
    const QString text = sql::rowText(*table, typed);
    EXPECT_TRUE(text.startsWith(QLatin1String(table->rowText) + QLatin1Char('('))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char(')')));
  }
}

TEST(TableRegistry, IntegrityCheckNamesEachMissingOrNullField) {
  auto database = databaseWithAllTables();
  for (const TableSpec* table : tables()) {
    SCOPED_TRACE(table->sqlName);
    const std::vector<Slot> complete = requiredSlots(*table, 1);
    for (std::size_t i = 0; i < table->columnCount; ++i) {
      const ColumnSpec& column = table->columnData[i];
      SCOPED_TRACE(column.field);
      std::vector<sql::IntegrityFailure> expected;
      if (column.isRequired()) {
        std::vector<Slot> missing = complete;
        missing[i] = Slot{};
        expected = {{QLatin1String(column.field), sql::IntegrityReason::RequiredButAbsent}};
        try {
          database->insert(sql::BundleRef(*table, missing));
          ADD_FAILURE() << "inserted without a required value";
        } catch (const sql::InvalidDataException& error) {
          EXPECT_EQ(error.failures(), expected);
          EXPECT_TRUE(error.message().endsWith(QLatin1String(column.field) + QStringLiteral(": a value is required but not present")));
        }
        // An update need not carry it.
        EXPECT_NO_THROW(database->update(sql::BundleRef(*table, missing), sql::Expr::raw(QStringLiteral("0"))));
      }
      std::vector<Slot> nulled = complete;
      // Present but null, in contrast to the absent Slot{} above. A column that is not nullable
      // refuses it with either value of the last argument.
      nulled[i] = Slot{true, FieldValue()};
      if (column.nullable) {
        EXPECT_TRUE(sql::validateIntegrity(*table, nulled, true).empty());
      } else {
        expected = {{QLatin1String(column.field), sql::IntegrityReason::NullNotAllowed}};
        EXPECT_EQ(sql::validateIntegrity(*table, nulled, true), expected);
        EXPECT_EQ(sql::validateIntegrity(*table, nulled, false), expected);
      }
    }
    EXPECT_EQ(countRows(*database, *table), 0);
  }
}

TEST(TableRegistry, KeysAndBooleanChecksHold) {
  auto database = databaseWithAllTables();
  for (const TableSpec* table : tables()) {
    SCOPED_TRACE(table->sqlName);
    const std::vector<Slot> first = requiredSlots(*table, 1);
    const std::int64_t firstRowid = database->insert(sql::BundleRef(*table, first));

    // hasPrimaryKey is tested first because columns[0] has no meaning without a key. The same
    // bundle goes in twice here, since it leaves the key to SQLite, and the second row must get
    // the next number.
    if (table->hasPrimaryKey() && table->columnData[table->primaryKey.columns[0]].autoincrement) {
      EXPECT_EQ(database->insert(sql::BundleRef(*table, first)), firstRowid + 1);
    } else if (table->hasPrimaryKey()) {
      // Same key, every other column different where it can be.
      std::vector<Slot> clash = requiredSlots(*table, 2);
      // Seed 2 gives fresh values, then the key is copied from the first row, so the refusal comes
      // from the primary key.
      for (const std::uint16_t key : table->primaryKey.columnIndexes()) clash[key] = first[key];
      // 1555 is SQLite's extended code for a primary key violation: the general constraint code 19
      // plus 6 * 256.
      EXPECT_EQ(sqliteCode([&] { database->insert(sql::BundleRef(*table, clash)); }), 1555);
    }
    for (const sql::KeySpec& unique : table->uniqueKeys()) {
      // Seed 3 keeps the other key values apart from the first row, so the code must be 2067, a
      // UNIQUE violation (19 + 8 * 256), and not 1555.
      std::vector<Slot> clash = requiredSlots(*table, 3);
      for (const std::uint16_t column : unique.columnIndexes()) clash[column] = first[column];
      EXPECT_EQ(sqliteCode([&] { database->insert(sql::BundleRef(*table, clash)); }), 2067);
    }

    for (const ColumnSpec& column : table->columns()) {
      if (column.kind != ColumnKind::Boolean) continue;
      SCOPED_TRACE(column.field);
      const QString update = QStringLiteral("UPDATE ") + sqlName(table->sqlName) + QStringLiteral(" SET ") +
                             sqlName(column.sqlName) + QStringLiteral(" = ? WHERE rowid = ?");
      // 2 breaks the CHECK, giving 275 (19 + 256), and leaves the row as it was; 1 is then
      // accepted and must read back as true.
      EXPECT_EQ(sqliteCode([&] { database->execute(update, {2, static_cast<long long>(firstRowid)}); }), 275);
      database->execute(update, {1, static_cast<long long>(firstRowid)});
      const auto row = database->selectRows(*table, {.where = sql::Expr::raw(QStringLiteral("rowid = ?"), {static_cast<long long>(firstRowid)})});
      EXPECT_EQ(table->readTypedRow(row.at(0), {})[static_cast<std::size_t>(table->columnIndex(column.sqlName))],
                FieldValue(true));
    }
  }
}

TEST(TableRegistry, ColumnsAddedByUpgradesFillExistingRows) {
  for (const TableSpec* table : tables()) {
    for (std::size_t i = 0; i < table->columnCount; ++i) {
      const ColumnSpec& column = table->columnData[i];
      if (column.since <= table->since) continue;
      SCOPED_TRACE(std::string(table->sqlName) + "." + column.sqlName);
      ASSERT_FALSE(isKeyColumn(*table, i)) << "a key column cannot be added by ALTER TABLE";
      ASSERT_FALSE(column.isRequired()) << "an added column needs a default or NULL";

      // The table as an older version had it: without this column.
      Database database(QStringLiteral(":memory:"));
      database.createTable(*table);
      // Creates the current table and drops one column, so each upgrade is tried on its own with
      // the other columns in place. SQLite refuses to drop key columns, which the assertions above
      // rule out first.
      database.execute(QStringLiteral("ALTER TABLE ") + sqlName(table->sqlName) + QStringLiteral(" DROP COLUMN ") +
                       sqlName(column.sqlName));
      std::vector<Slot> slots = requiredSlots(*table, 1);
      QStringList names;
      std::vector<SqlValue> values;
      for (std::size_t j = 0; j < table->columnCount; ++j) {
        if (j == i || !slots[j].present) continue;
        names << sqlName(table->columnData[j].sqlName);
        values.push_back(slots[j].value.toSqlValue());
      }
      // Written as plain SQL because the spec still lists the dropped column. For two names the
      // placeholders become "?, ?"; names and values are filled in the same loop, so they stay
      // aligned.
      database.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(sqlName(table->sqlName), names.join(QStringLiteral(", ")),
                                QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                       values);

      // The row is there before the column is. ADD COLUMN appends at the end of the stored table,
      // yet the value is expected at fields[i], its declared position.
      database.addColumn(*table, i);
      const auto fields = table->readTypedRow(database.selectRows(*table).at(0), {});
      if (column.defaultSql == nullptr) {
        EXPECT_TRUE(fields[i].isNull());
      } else {
        const SqlValue expected = database.query(QStringLiteral("SELECT ") + QString::fromUtf8(column.defaultSql)).at(0).at(0);
        EXPECT_EQ(fields[i].toSqlValue(), column.kind == ColumnKind::Real ? SqlValue(sql::toReal(expected)) : expected);
      }
    }
  }
}

}  // namespace
}  // namespace zelk
