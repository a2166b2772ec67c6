#include "features/poster/domain/poster_document.h"

#include <algorithm>

namespace zelk {

std::optional<QString> OrderedTextMap::value(const QString& key) const {
  for (const auto& entry : m_entries) {
    if (entry.first == key) return entry.second;
  }
  return std::nullopt;
}

void OrderedTextMap::set(const QString& key, QString text) {
  for (auto& entry : m_entries) {
    if (entry.first == key) {
      entry.second = std::move(text);
      return;
    }
  }
  m_entries.emplace_back(key, std::move(text));
}

std::optional<QString> OrderedTextMap::remove(const QString& key) {
  const auto found =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) { return entry.first == key; });
  if (found == m_entries.end()) return std::nullopt;
  QString text = std::move(found->second);
  m_entries.erase(found);
  return text;
}

const PosterDocument& PosterDocument::empty() {
  static const PosterDocument document;
  return document;
}

}  // namespace zelk
