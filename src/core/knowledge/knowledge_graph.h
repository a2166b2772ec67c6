#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace zelk::knowledge {

enum class EntityType { character, location, faction, item, event };

struct KnowledgeEntity {
  QString id;
  EntityType type = EntityType::character;
  QString displayName;
  QStringList facts;
};

struct EntityRelation {
  QString targetId;
  QString kind;
};

// Entities by id (adding an id again replaces the entity in place) and the
// relations between them.
class KnowledgeGraph {
 public:
  void addEntity(KnowledgeEntity entity) {
    for (KnowledgeEntity& existing : m_entities) {
      if (existing.id == entity.id) {
        existing = std::move(entity);
        return;
      }
    }
    m_entities.push_back(std::move(entity));
  }
  void addRelation(EntityRelation relation) { m_relations.push_back(std::move(relation)); }

  const std::vector<KnowledgeEntity>& entities() const { return m_entities; }
  const std::vector<EntityRelation>& relations() const { return m_relations; }
  int entityCount() const { return int(m_entities.size()); }

 private:
  std::vector<KnowledgeEntity> m_entities;
  std::vector<EntityRelation> m_relations;
};

// The built-in sample graph; built on first read.
class DemoKnowledge {
 public:
  static const KnowledgeGraph& graph();
};

}  // namespace zelk::knowledge
