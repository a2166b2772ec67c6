#include "features/ai/data/ai_setting_store.h"

#include "core/platform/text_scale.h"
#include "core/security/credential_store_provider.h"
#include "features/ai/data/ai_provider_settings.h"

namespace zelk {

AiSettingStore::AiSettingStore(std::shared_ptr<CredentialStore> vault, std::shared_ptr<Preferences> preferences)
    : m_vault(std::move(vault)), m_preferences(std::move(preferences)) {}

bool AiSettingStore::isSecret(const QString& key) {
  return key == AiSettingKeys::openAiApiKey || key == AiSettingKeys::geminiApiKey;
}

QCoro::Task<std::optional<QString>> AiSettingStore::read(QString key) {
  if (isSecret(key) || !m_preferences) {
    try {
      co_return co_await m_vault->read(key);
    } catch (...) {
      m_vaultFailed = true;
      throw;
    }
  }
  // An empty stored text marks a removed setting, so an older copy left in the
  // vault does not come back.
  if (const std::optional<QString> stored = m_preferences->getString(key)) {
    co_return stored->isEmpty() ? std::nullopt : stored;
  }
  // Earlier versions kept these in the vault; once the vault has failed it is
  // not asked again, as each failing call may take long.
  if (m_vaultFailed) co_return std::nullopt;
  try {
    co_return co_await m_vault->read(key);
  } catch (...) {
    m_vaultFailed = true;
  }
  co_return std::nullopt;
}

QCoro::Task<void> AiSettingStore::write(QString key, QString value) {
  if (isSecret(key) || !m_preferences) {
    co_await m_vault->write(key, value);
    co_return;
  }
  m_preferences->setString(key, value);
  co_await m_preferences->written();
}

QCoro::Task<void> AiSettingStore::remove(QString key) {
  if (isSecret(key) || !m_preferences) {
    co_await m_vault->remove(key);
    co_return;
  }
  m_preferences->setString(key, QString());
  co_await m_preferences->written();
}

const Provider<std::shared_ptr<CredentialStore>> aiSettingStoreProvider{
    "aiSettingStoreProvider", [](Ref ref) -> std::shared_ptr<CredentialStore> {
      return std::make_shared<AiSettingStore>(ref.watch(credentialStoreProvider), ref.watch(userPreferencesProvider));
    }};

}  // namespace zelk
