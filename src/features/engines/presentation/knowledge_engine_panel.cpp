/*
 * Turns two counts into EnginePanel lines; the numbers are formatted once, so new counts need a
 * new panel or new labels.
 */
#include "features/engines/presentation/knowledge_engine_panel.h"

namespace zelk {

KnowledgeEnginePanel::KnowledgeEnginePanel(int entities, int relations, QWidget* parent)
    : EnginePanel(QStringLiteral("Knowledge Engine"),
                  {QStringLiteral("Entities: %1").arg(entities),
                  QStringLiteral("Relations: %1").arg(relations)},
                  parent) {
  setObjectName(QStringLiteral("KnowledgeEnginePanel"));
}

}  // namespace zelk
