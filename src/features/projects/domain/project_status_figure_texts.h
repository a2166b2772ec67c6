#pragma once
#include "features/projects/domain/project_overview_data.h"

#include <QStringList>

namespace zelk {

// The status bar's figures in their order: "<n> bab", "<n> scene",
// "<n> kata", "<n> aset", counts as formatCount gives them.
QStringList projectStatusFigureTexts(const ProjectOverviewData& data);

}  // namespace zelk
