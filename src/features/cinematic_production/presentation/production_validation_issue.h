#pragma once
#include <QString>

namespace zelk {

// One production problem the validation centre lists.
struct ProductionValidationIssue {
  QString title;
  QString detail;
};

}  // namespace zelk
