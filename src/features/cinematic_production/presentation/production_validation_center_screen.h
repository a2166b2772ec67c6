#pragma once
// The production issues of the project and a refresh action, both handed
// in by the route.
#include "features/cinematic_production/presentation/production_validation_issue.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace zelk {

class ProductionValidationCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  ProductionValidationCenterScreen(QList<ProductionValidationIssue> issues, std::function<void()> refresh,
                                   QWidget* parent = nullptr);
};

}  // namespace zelk
