#pragma once
// Where the AI providers' settings live: API keys in the credential vault,
// the rest (endpoints, models, the key header) in the user's preferences, so
// the providers can be set up on a computer where no vault is reachable.
#include "core/security/credential_store.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class Preferences;

class AiSettingStore final : public CredentialStore {
 public:
  // Without preferences every key goes to the vault.
  AiSettingStore(std::shared_ptr<CredentialStore> vault, std::shared_ptr<Preferences> preferences);

  // API keys: the only settings that must never leave the vault.
  static bool isSecret(const QString& key);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

 private:
  std::shared_ptr<CredentialStore> m_vault;
  std::shared_ptr<Preferences> m_preferences;
  bool m_vaultFailed = false;
};

// The store every reader of the AI settings goes through.
extern const Provider<std::shared_ptr<CredentialStore>> aiSettingStoreProvider;

// Counts the saves of the AI settings screen. What shows a summary of the
// saved settings watches it, so it reads them again after each save.
inline const StateProvider<int> aiSettingsSavesProvider{"aiSettingsSavesProvider", [](Ref) { return 0; }};

}  // namespace zelk
