#pragma once
// The free texts and picked images of one poster. Both lists keep the order
// in which their keys were first set; a key removed and set again goes last.
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelk {

// Key to text, insertion-ordered.
class OrderedTextMap {
 public:
  std::optional<QString> value(const QString& key) const;
  bool contains(const QString& key) const { return value(key).has_value(); }
  // Replaces the text of a known key in place; a new key goes last.
  void set(const QString& key, QString text);
  // Adds a key known not to be in the map (keys read from one JSON object,
  // which holds each once) without looking for it.
  void append(QString key, QString text) { m_entries.emplace_back(std::move(key), std::move(text)); }
  // The removed text, if the key was there.
  std::optional<QString> remove(const QString& key);
  const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty(); }
  bool operator==(const OrderedTextMap& other) const = default;

 private:
  std::vector<std::pair<QString, QString>> m_entries;
};

struct PosterDocument {
  OrderedTextMap fields;
  OrderedTextMap images;  // slot id -> absolute path of the stored image
  // Field key -> an edit the project holds because its save was refused;
  // `fields` shows it too. Never stored.
  OrderedTextMap held;

  std::optional<QString> field(const QString& key) const { return fields.value(key); }
  std::optional<QString> image(const QString& slot) const { return images.value(slot); }
  bool holds(const QString& key) const { return held.value(key).has_value(); }
  bool operator==(const PosterDocument& other) const = default;

  // What an owner without a readable poster gets.
  static const PosterDocument& empty();
};

}  // namespace zelk
