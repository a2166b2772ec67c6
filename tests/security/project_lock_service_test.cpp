#include "core/errors.h"
#include "core/security/crypto/pbkdf2_key_deriver.h"
#include "database/project/project_database.h"
#include "project_store/lock/project_lock_service.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::sqliteShell;

// Verifiers below were computed outside this program (Python's hashlib and
// hmac), so the lock is checked against an independent implementation.
const QString kSalt = QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEA==");  // bytes 1..16
// "correct horse", project "p-1", 100000 iterations.
const QString kVerifier = QStringLiteral("KZf7sF0x3IVll7BQ/pYP2modFBy9QgzoxM1TI37HNJc=");
// "correct horse", project "p-1", 1 iteration; equal to the HMAC of the
// project id keyed with HMAC(passphrase, salt || 00000001).
const QString kVerifierOneIteration = QStringLiteral("lpqcPIZRiIkfpLPUZhUmhPlLOibFXnkkj+8kGbQCcDk=");
// "Kunci rahasia · ñ€" as UTF-8, project "p-1", 1000 iterations.
const QString kVerifierNonAscii = QStringLiteral("tPb/DkujOHYaEIZ394P4np3QBqb2PoMF1zqbuzeRc0c=");
// 100 times "x" (longer than the HMAC block), project "p-1", 2 iterations.
const QString kVerifierLongPassphrase = QStringLiteral("4tDt0LC3Dix1fdxixDyjgb2wFLpK2sYeoL/LPKAERRU=");

QString sqlText(const std::optional<QString>& value) {
  if (!value) return QStringLiteral("NULL");
  return "'" + QString(*value).replace("'", "''") + "'";
}

class ProjectLockServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { createProjectDatabase(m_path); }

  void insertRow(const QString& projectId, qint64 iterations, const std::optional<QString>& salt,
                 const std::optional<QString>& hash, int locked = 1) {
    sqliteShell(m_path, QStringLiteral("INSERT INTO security_settings VALUES ('%1', 0, %2, %3, %4, %5, 1700000000);")
                            .arg(projectId)
                            .arg(iterations)
                            .arg(sqlText(salt), sqlText(hash))
                            .arg(locked));
  }

  bool unlock(const QString& projectId, const QString& passphrase) {
    auto database = openProjectDatabase(m_path);
    ProjectLockService service(*database);
    const bool result = blockingWait(service.unlock(projectId, passphrase));
    database->close();
    return result;
  }

  QString rows() const { return sqliteShell(m_path, QStringLiteral("SELECT * FROM security_settings;")); }

  QTemporaryDir m_dir;
  QString m_path = m_dir.path() + "/database/project.db";
};

TEST_F(ProjectLockServiceTest, TheRightPassphraseClearsOnlyTheLockedFlag) {
  insertRow("p-1", 100000, kSalt, kVerifier);
  insertRow("p-2", 100000, kSalt, kVerifier);

  EXPECT_TRUE(unlock("p-1", "correct horse"));
  EXPECT_EQ(rows(), "p-1|0|100000|" + kSalt + "|" + kVerifier + "|0|1700000000\n" +
                        "p-2|0|100000|" + kSalt + "|" + kVerifier + "|1|1700000000\n");
}

// While a write of the database's own fold holds the owner's gate, the
// unlock's write waits for it without holding the window's thread.
TEST_F(ProjectLockServiceTest, TheUnlockWaitsForTheFoldWithoutHoldingTheThread) {
  insertRow("p-1", 1, kSalt, kVerifierOneIteration);
  auto database = openProjectDatabase(m_path);
  ProjectLockService service(*database);
  std::optional<QCoro::Task<bool>> unlocking;
  {
    testing::FoldWriteHold hold(*database);
    unlocking.emplace(service.unlock("p-1", "correct horse"));
    // Long enough for the key's derivation on its worker to come back.
    testing::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(hold.holding()) << "the write held the thread until the fold's write ended";
    EXPECT_EQ(rows(), "p-1|0|1|" + kSalt + "|" + kVerifierOneIteration + "|1|1700000000\n");
  }
  EXPECT_TRUE(blockingWait(std::move(*unlocking)));
  EXPECT_EQ(rows(), "p-1|0|1|" + kSalt + "|" + kVerifierOneIteration + "|0|1700000000\n");
  database->close();
}

TEST_F(ProjectLockServiceTest, AnUnlockedRowStillAnswersTheRightPassphrase) {
  insertRow("p-1", 100000, kSalt, kVerifier, 0);
  EXPECT_TRUE(unlock("p-1", "correct horse"));
  EXPECT_FALSE(unlock("p-1", "wrong"));
  EXPECT_EQ(rows(), "p-1|0|100000|" + kSalt + "|" + kVerifier + "|0|1700000000\n");
}

TEST_F(ProjectLockServiceTest, WrongPassphrasesChangeNothing) {
  insertRow("p-1", 100000, kSalt, kVerifier);
  const QString before = rows();
  // Not trimmed, not case-folded, not normalised.
  for (const QString passphrase : {"", "correct horse ", " correct horse", "Correct horse", "correct  horse", "p-1"}) {
    EXPECT_FALSE(unlock("p-1", passphrase)) << passphrase.toStdString();
  }
  EXPECT_EQ(rows(), before);
}

// Each row is the good one with one thing changed, as a damaged or edited
// database would hold it; the right passphrase must not open any of them.
TEST_F(ProjectLockServiceTest, RowsThatDoNotHoldTheVerifierOfThisProjectStayLocked) {
  struct Case {
    const char* name;
    QString projectId;
    qint64 iterations;
    std::optional<QString> salt;
    std::optional<QString> hash;
  };
  QString lowerCase = kVerifier;
  const Case cases[] = {
      {"verifier of another project", "p-9", 100000, kSalt, kVerifier},
      {"verifier without padding", "p-1", 100000, kSalt, QString(kVerifier).chopped(1)},
      {"verifier in another case", "p-1", 100000, kSalt, lowerCase.toLower()},
      {"verifier with a trailing newline", "p-1", 100000, kSalt, kVerifier + "\n"},
      {"verifier in URL-safe Base64", "p-1", 100000, kSalt, QString(kVerifier).replace('/', '_')},
      {"empty verifier", "p-1", 100000, kSalt, QString()},
      {"no verifier", "p-1", 100000, kSalt, std::nullopt},
      {"no salt", "p-1", 100000, std::nullopt, kVerifier},
      {"another salt", "p-1", 100000, "AQIDBAUGBwgJCgsMDQ4PEQ==", kVerifier},
      {"another iteration count", "p-1", 99999, kSalt, kVerifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sqliteShell(m_path, "DELETE FROM security_settings;");
    insertRow(c.projectId, c.iterations, c.salt, c.hash);
    const QString before = rows();
    EXPECT_FALSE(unlock(c.projectId, "correct horse"));
    EXPECT_EQ(rows(), before);
  }
}

TEST_F(ProjectLockServiceTest, AProjectWithoutARowIsNotUnlocked) {
  insertRow("p-2", 100000, kSalt, kVerifier);
  EXPECT_FALSE(unlock("p-1", "correct horse"));
  EXPECT_EQ(rows(), "p-2|0|100000|" + kSalt + "|" + kVerifier + "|1|1700000000\n");
}

// A salt that cannot be decoded can never match; it answers as a wrong
// passphrase would, rather than as a failure to open the project.
TEST_F(ProjectLockServiceTest, ASaltThatIsNotBase64IsAWrongPassphrase) {
  for (const QString salt : {"not*base64", "AQIDBAUG BwgJ", "AQ==AQID", "é"}) {
    SCOPED_TRACE(salt.toStdString());
    sqliteShell(m_path, "DELETE FROM security_settings;");
    insertRow("p-1", 1, salt, kVerifierOneIteration);
    const QString before = rows();
    EXPECT_FALSE(unlock("p-1", "correct horse"));
    EXPECT_EQ(rows(), before);
  }
}

// No lock of this program asks for more than ten million rounds; a larger
// count is damage, and deriving with it would keep a worker that cannot be
// stopped busy for minutes.
TEST_F(ProjectLockServiceTest, AnIterationCountAboveTenMillionIsRefusedAsDamaged) {
  for (const qint64 iterations : {qint64(10'000'001), qint64(2'147'483'648), std::numeric_limits<qint64>::max()}) {
    SCOPED_TRACE(iterations);
    sqliteShell(m_path, "DELETE FROM security_settings;");
    insertRow("p-1", iterations, kSalt, kVerifier);
    const QString before = rows();
    try {
      unlock("p-1", "correct horse");
      ADD_FAILURE() << "expected a ProjectLockSettingsDamagedException";
    } catch (const ProjectLockSettingsDamagedException& error) {
      EXPECT_EQ(error.message(),
                QStringLiteral("Damaged passphrase lock: iteration count %1 is above 10000000").arg(iterations));
      EXPECT_FALSE(QString::fromUtf8(error.what()).contains("correct horse"));
    }
    EXPECT_EQ(rows(), before);
  }
}

TEST_F(ProjectLockServiceTest, KeyDerivationFollowsPbkdf2OverTheUtf8Passphrase) {
  struct Case {
    const char* name;
    qint64 iterations;
    QString verifier;
    QString passphrase;
  };
  const Case cases[] = {
      {"one iteration is the first HMAC of salt and block index", 1, kVerifierOneIteration, "correct horse"},
      {"zero iterations count as one", 0, kVerifierOneIteration, "correct horse"},
      {"negative iterations count as one", -5, kVerifierOneIteration, "correct horse"},
      {"non-ASCII passphrase as UTF-8", 1000, kVerifierNonAscii, QStringLiteral("Kunci rahasia · ñ€")},
      {"passphrase longer than the HMAC block", 2, kVerifierLongPassphrase, QString(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sqliteShell(m_path, "DELETE FROM security_settings;");
    insertRow("p-1", c.iterations, kSalt, c.verifier);
    EXPECT_TRUE(unlock("p-1", c.passphrase));
    EXPECT_EQ(sqliteShell(m_path, "SELECT locked FROM security_settings;"), "0\n");
  }
}

TEST(Pbkdf2KeyDeriverTest, DerivesOffTheCallingThreadAndMatchesThePublishedTestVector) {
  // PBKDF2-HMAC-SHA256("password", "salt", 4096, 32).
  QCoro::Task<SecretKey> derivation = Pbkdf2KeyDeriver().derive(4096, "password", "salt");
  // Derived inline, the task would already be finished here.
  EXPECT_FALSE(derivation.isReady());
  const SecretKey key = blockingWait(std::move(derivation));
  EXPECT_EQ(key.bytes().toHex(), "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

}  // namespace
}  // namespace zelk
