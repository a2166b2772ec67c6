#include "features/projects/domain/project_status_figure_texts.h"

#include "features/projects/domain/count_format.h"

namespace zelk {

QStringList projectStatusFigureTexts(const ProjectOverviewData& data) {
  return {formatCount(data.chapters) + QStringLiteral(" bab"), formatCount(data.scenes) + QStringLiteral(" scene"),
          formatCount(data.words) + QStringLiteral(" kata"), formatCount(data.assets) + QStringLiteral(" aset")};
}

QStringList projectStatusFigureTexts(const ProjectOverviewData& data, const std::map<QString, std::int64_t>& typed) {
  ProjectOverviewData shown = data;
  for (const auto& [scene, words] : typed) {
    const auto stored = data.sceneWords.find(scene);
    shown.words += words - (stored != data.sceneWords.end() ? stored->second : 0);
  }
  return projectStatusFigureTexts(shown);
}

}  // namespace zelk
