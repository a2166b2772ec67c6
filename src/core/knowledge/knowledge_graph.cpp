/*
 * Fills a fixed graph of three entities and two relations inside a function-local static, so all
 * callers share one read-only object.
 */
#include "core/knowledge/knowledge_graph.h"

namespace zelk::knowledge {

const KnowledgeGraph& DemoKnowledge::graph() {
  // The initializer of a local static runs once even when threads race for it, so the lambda can
  // fill a mutable graph that is const for everyone afterwards.
  static const KnowledgeGraph kGraph = [] {
    KnowledgeGraph graph;
    graph.addEntity({QStringLiteral("kael"), EntityType::character, QStringLiteral("Kael the Zelk Warden"),
                     {QStringLiteral("born in the north"), QStringLiteral("wields a zelk blade")}});
    graph.addEntity({QStringLiteral("mira"), EntityType::character, QStringLiteral("Mira"),
                     {QStringLiteral("ally of Kael")}});
    graph.addEntity({QStringLiteral("north"), EntityType::location, QStringLiteral("The Frozen North"),
                     {QStringLiteral("pole territory"), QStringLiteral("volcanic border")}});
    graph.addRelation({QStringLiteral("mira"), QStringLiteral("ally")});
    graph.addRelation({QStringLiteral("north"), QStringLiteral("bornIn")});
    return graph;
  }();
  return kGraph;
}

}  // namespace zelk::knowledge
