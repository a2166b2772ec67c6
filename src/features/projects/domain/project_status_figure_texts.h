#pragma once
#include "features/projects/domain/project_overview_data.h"

#include <QStringList>

namespace zelk {

// The status bar's figures in their order: "<n> bab", "<n> scene",
// "<n> kata", "<n> aset", counts as formatCount gives them.
QStringList projectStatusFigureTexts(const ProjectOverviewData& data);
// The same, with the drafts open in an editor counted as typed (words by
// scene id) in place of what is stored for them.
QStringList projectStatusFigureTexts(const ProjectOverviewData& data, const std::map<QString, std::int64_t>& typed);

}  // namespace zelk
