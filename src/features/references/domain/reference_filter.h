#pragma once
// The library's search and type filter, kept apart from the view so that a
// keystroke over thousands of references costs one pass of plain compares.
#include "database/project/enums/reference_type.h"
#include "database/project/models/reference_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ReferenceFilter {
 public:
  // `query` is trimmed and lower-cased here.
  ReferenceFilter(const QString& query, std::optional<ReferenceType> type);

  // The type filter first, then the query inside the lower-cased name,
  // description or type name.
  bool passes(const ReferenceModel& reference) const;
  // Positions of the passing references, in input order.
  std::vector<int> apply(const std::vector<ReferenceModel>& references) const;

 private:
  QString m_query;
  std::optional<ReferenceType> m_type;
};

}  // namespace zelk
