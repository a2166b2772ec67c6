/*
 * Declares a panel that takes its entity and relation counts at construction.
 */
#pragma once
#include "features/engines/presentation/engine_panel.h"

namespace zelk {

class KnowledgeEnginePanel : public EnginePanel {
  Q_OBJECT

 public:
  KnowledgeEnginePanel(int entities, int relations, QWidget* parent = nullptr);
};

}  // namespace zelk
