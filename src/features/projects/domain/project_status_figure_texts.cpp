#include "features/projects/domain/project_status_figure_texts.h"

#include "features/projects/domain/count_format.h"

namespace zelk {

QStringList projectStatusFigureTexts(const ProjectOverviewData& data) {
  return {formatCount(data.chapters) + QStringLiteral(" bab"), formatCount(data.scenes) + QStringLiteral(" scene"),
          formatCount(data.words) + QStringLiteral(" kata"), formatCount(data.assets) + QStringLiteral(" aset")};
}

}  // namespace zelk
