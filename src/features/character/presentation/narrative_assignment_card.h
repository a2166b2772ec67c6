#pragma once
// A character's part in each novel of the project: roles, importance and
// point of view, edited one novel at a time and written only on "Save".
// The card keeps its edits after saving and never reloads by itself.
#include "core/async/generation_counter.h"
#include "features/character/application/narrative_assignment_providers.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

class NarrativeAssignmentCard final : public QWidget {
  Q_OBJECT

 public:
  enum class Load { pending, loaded, failed };

  NarrativeAssignmentCard(ProviderContainer& providers, QString characterId, QWidget* parent = nullptr);

  // Another character starts the card over.
  void setCharacterId(QString characterId);

  Load loadState() const { return m_load; }
  const std::optional<QString>& selectedNovelId() const { return m_novelId; }
  const std::vector<NarrativeRole>& roles() const { return m_roles; }
  bool isSaving() const { return m_saving; }

  void selectNovel(const NarrativeNovelOption& novel);
  // Saves what the card shows; isSaving() until the write has landed.
  void save();

 private:
  static QCoro::Task<void> loadIn(QPointer<NarrativeAssignmentCard> self, GenerationCounter::Generation generation,
                                  std::shared_ptr<NarrativeAssignmentSource> source, QString characterId,
                                  QString novelId);
  static QCoro::Task<void> saveIn(QPointer<NarrativeAssignmentCard> self, ProviderContainer* providers,
                                  std::shared_ptr<ProjectSession> session, QString novelId, QString characterId,
                                  std::vector<NarrativeRole> roles, NarrativeImportance importance,
                                  NarrativePov pov);
  void refresh();
  void loadFor(const NarrativeNovelOption& novel);
  void render();
  QWidget* editor();
  void notice(const QString& text);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_characterId;
  QVBoxLayout* m_body;
  QWidget* m_content = nullptr;
  std::optional<std::vector<NarrativeNovelOption>> m_novels;
  QString m_novelsError;
  std::optional<QString> m_novelId;
  std::optional<NarrativeNovelOption> m_novel;
  std::vector<NarrativeRole> m_roles;
  NarrativeImportance m_importance = NarrativeImportance::unspecified;
  NarrativePov m_pov = NarrativePov::unspecified;
  Load m_load = Load::pending;
  QString m_loadError;
  bool m_saving = false;
  bool m_selectingFirst = false;
  GenerationCounter m_generation;
};

}  // namespace zelk
