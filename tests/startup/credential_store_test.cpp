/*
 * Checks the credential store contract twice: on the in-memory fake, through a write, read and
 * remove cycle and a forced failure, and on the real store where no vault answers. The calls are
 * asynchronous; blockingWait turns each into a plain result or a thrown exception.
 */
#include "core/security/secure_credential_store.h"
#include "support/async/blocking_wait.h"
#include "support/in_memory_credential_store.h"

#include <QDirIterator>
#include <QStandardPaths>

namespace zelk {
namespace {

using testing::blockingWait;

TEST(CredentialStore, InMemoryFakeBehavesLikeAStore) {
  testing::InMemoryCredentialStore store;
  EXPECT_EQ(blockingWait(store.read("ai.openai.key")), std::nullopt);
  blockingWait(store.write("ai.openai.key", "sk-secret"));
  EXPECT_EQ(blockingWait(store.read("ai.openai.key")), std::optional<QString>("sk-secret"));
  blockingWait(store.remove("ai.openai.key"));
  EXPECT_EQ(blockingWait(store.read("ai.openai.key")), std::nullopt);
  // Arms a failure for the coming call, which then throws instead of storing.
  store.failNext("vault locked");
  EXPECT_THROW(blockingWait(store.write("k", "v")), std::runtime_error);
}

// The test machine has no Secret Service: the store must report that
// instead of quietly keeping the secret in a plain file.
TEST(CredentialStore, SecureStoreWithoutAVaultFailsAndWritesNothing) {
  SecureCredentialStore store(QStringLiteral("ZelkTalvenorTest"));
  EXPECT_THROW(blockingWait(store.write("session.token", "never-in-plain-text")), CredentialStoreException);

  const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
  // Hidden also leads the search into dot folders such as .config, where a fallback file could
  // lie.
  QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(file.readAll().contains("never-in-plain-text")) << file.fileName().toStdString();
    }
  }
}

}  // namespace
}  // namespace zelk
