#pragma once
// The support relationships a character gives: whom, in which novel, how,
// for how long and in what state. They are written straight through the
// narrative repository (not the command bus), so they cannot be undone.
#include "features/narrative/domain/support_relationship.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace zelk {

class NarrativeAssignmentRepository;
class ProviderContainer;
class ProviderWatcher;

class SupportRelationshipSection final : public QWidget {
  Q_OBJECT

 public:
  SupportRelationshipSection(ProviderContainer& providers, QString characterId, QWidget* parent = nullptr);
  ~SupportRelationshipSection() override;

  const QString& characterId() const { return m_characterId; }
  void setCharacterId(const QString& characterId);

  // None until a load succeeds.
  const std::optional<std::vector<SupportRelationship>>& relationships() const { return m_list; }

  // Reads the list and the display names again.
  void load();
  QCoro::Task<void> addSupport();
  QCoro::Task<void> editSupport(SupportRelationship relationship);
  QCoro::Task<void> deleteSupport(SupportRelationship relationship);

 private:
  void refresh();
  void render();
  QString displayName(const QString& supportedId) const;
  // The editor's result, or none when cancelled or when it could not open.
  QCoro::Task<std::optional<SupportRelationship>> showEditDialog(std::shared_ptr<NarrativeAssignmentRepository> repository,
                                                                 std::optional<SupportRelationship> editing);
  QCoro::Task<void> save(std::optional<SupportRelationship> previous);
  // The first half of the actions' guard: the repository of the open
  // project, remembering that project; none without one.
  std::shared_ptr<NarrativeAssignmentRepository> beginAction();
  // The second half: still on screen, same project, same database.
  bool actionStillValid(const NarrativeAssignmentRepository& repository) const;
  void showNotice(const QString& text);

  QString m_characterId;
  ProviderWatcher* m_watcher;
  QPushButton* m_add;
  QVBoxLayout* m_body;
  std::optional<std::vector<SupportRelationship>> m_list;
  QHash<QString, QString> m_names;
  std::optional<QString> m_lastProjectId;
  std::optional<QString> m_loadError;
  std::optional<QString> m_actionProjectId;
};

}  // namespace zelk
