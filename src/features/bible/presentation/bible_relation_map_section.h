#pragma once
// The bible page's relationship map: one tile per relation between two
// characters of the open project, with adding and deleting relations.
#include "features/bible/presentation/bible_project_section.h"
#include "features/relations/domain/character_relation_map_entry.h"

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class RelationCommand;

class RelationMapSection final : public BibleProjectSection {
 public:
  explicit RelationMapSection(ProviderContainer& providers);

 private:
  QCoro::Task<void> load() override;
  void render() override;
  QWidget* entryTile(const CharacterRelationMapEntry& entry);
  // A refused command (a read-only session, a database error) changed
  // nothing; say so and keep the list.
  QCoro::Task<bool> run(std::shared_ptr<ProjectSession> open, std::shared_ptr<RelationCommand> command);
  QCoro::Task<void> addRelation();
  QCoro::Task<void> deleteRelation(CharacterRelationMapEntry entry);

  std::optional<std::vector<CharacterRelationMapEntry>> m_entries;
  QVBoxLayout* m_list;
};

}  // namespace zelk
