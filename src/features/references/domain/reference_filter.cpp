/*
 * Narrows a list of references by type and text. The query is normalised once on construction, and
 * the result is positions, which fit only the vector that was passed in.
 */
#include "features/references/domain/reference_filter.h"

namespace zelk {

ReferenceFilter::ReferenceFilter(const QString& query, std::optional<ReferenceType> type)
    : m_query(query.trimmed().toLower()), m_type(type) {}

bool ReferenceFilter::passes(const ReferenceModel& reference) const {
  if (m_type && *m_type != reference.type) return false;
  if (m_query.isEmpty()) return true;
  // The type's text is lower-cased because this last search, unlike the two before it, is
  // case-sensitive.
  return reference.name.contains(m_query, Qt::CaseInsensitive) ||
         reference.description.contains(m_query, Qt::CaseInsensitive) ||
         toText(reference.type).toLower().contains(m_query);
}

std::vector<int> ReferenceFilter::apply(const std::vector<ReferenceModel>& references) const {
  std::vector<int> passing;
  passing.reserve(references.size());
  for (int i = 0; i < static_cast<int>(references.size()); ++i) {
    if (passes(references[static_cast<std::size_t>(i)])) passing.push_back(i);
  }
  return passing;
}

}  // namespace zelk
