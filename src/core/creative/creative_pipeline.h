#pragma once
#include <QString>

namespace zelk::creative {

enum class PipelineStage { idea, brief, draft, review, release };

// The value's name ("idea").
QString stageName(PipelineStage stage);

struct CreativePipeline {
  PipelineStage stage = PipelineStage::idea;
};

// The built-in sample pipeline; built on first read.
class DemoCreativeOs {
 public:
  static const CreativePipeline& pipeline();
};

}  // namespace zelk::creative
