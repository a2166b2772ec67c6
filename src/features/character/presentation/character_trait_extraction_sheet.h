#pragma once
// The sheet through which an AI provider reads one novel and proposes a
// character's traits: consent with the novel and provider, the analysis,
// the quoted proposals to tick, and one undoable update of the ticked ones.
// It rises from the bottom edge of the window, window-modal; its texts are
// Indonesian.
#include "features/character/application/character_trait_extraction_service.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;

class CharacterTraitExtractionSheet final : public QDialog {
  Q_OBJECT

 public:
  enum class Phase { consent, loading, proposals, failed };

  // Completes when the sheet closes.
  static QCoro::Task<void> show(QWidget* context, ProviderContainer& providers, QString characterId,
                                QString displayName);

  CharacterTraitExtractionSheet(ProviderContainer& providers, QString characterId, QString displayName,
                                QWidget* window);

  Phase phase() const { return m_phase; }
  const std::optional<QString>& error() const { return m_error; }
  const std::vector<NovelOption>& novels() const { return m_novels; }
  const std::optional<QString>& novelId() const { return m_novelId; }
  const QString& providerId() const { return m_providerId; }
  // Positions in the order they were ticked.
  const std::vector<int>& selected() const { return m_selected; }

  void setNovelId(std::optional<QString> novelId) { m_novelId = std::move(novelId); }
  void setProviderId(QString providerId) { m_providerId = std::move(providerId); }
  void toggle(int position, bool ticked);

  QCoro::Task<void> analyze();
  QCoro::Task<void> applySelected();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<void> loadNovelsIn(QPointer<CharacterTraitExtractionSheet> self, ProviderContainer* providers);
  static QCoro::Task<void> analyzeIn(QPointer<CharacterTraitExtractionSheet> self, ProviderContainer* providers,
                                     QString displayName, std::optional<QString> novelId, QString providerId);
  static QCoro::Task<void> applyIn(QPointer<CharacterTraitExtractionSheet> self, ProviderContainer* providers);
  void fail(QString text);
  void render();
  QWidget* consent();
  QWidget* proposals();
  QWidget* failed();
  void placeAtBottom(int height);

  ProviderContainer& m_providers;
  QString m_characterId;
  QString m_displayName;
  Phase m_phase = Phase::consent;
  std::vector<NovelOption> m_novels;
  bool m_novelsRequested = false;
  std::optional<QString> m_novelId;
  QString m_providerId = QStringLiteral("openai");
  std::optional<TraitProposalResult> m_result;
  std::vector<int> m_selected;
  std::optional<QString> m_error;
  QVBoxLayout* m_body;
  QWidget* m_content = nullptr;
  QWidget* m_handle;
  int m_dragFrom = -1;
  int m_dragHeight = 0;
  bool m_placed = false;
};

}  // namespace zelk
