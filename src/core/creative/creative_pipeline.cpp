/*
 * Gives pipeline stages their names and supplies one shared sample pipeline that sits at the idea
 * stage.
 */
#include "core/creative/creative_pipeline.h"

namespace zelk::creative {

QString stageName(PipelineStage stage) {
  switch (stage) {
    case PipelineStage::idea: return QStringLiteral("idea");
    case PipelineStage::brief: return QStringLiteral("brief");
    case PipelineStage::draft: return QStringLiteral("draft");
    case PipelineStage::review: return QStringLiteral("review");
    case PipelineStage::release: return QStringLiteral("release");
  }
  // Reached only for a value outside the enumerators; gives a null string.
  return {};
}

const CreativePipeline& DemoCreativeOs::pipeline() {
  static const CreativePipeline kPipeline{PipelineStage::idea};
  return kPipeline;
}

}  // namespace zelk::creative
