/*
 * Converts a PanelLayout to compact JSON text and back. Decoding stops at the first missing or
 * mistyped required member, so a caller gets a whole layout or an exception. Only the tab index is
 * lenient, with a default and clamping to int. The encoder and decoder spell the keys separately;
 * they must stay equal, or stored layouts no longer load.
 */
#include "features/workspace/data/layout_json.h"

#include "core/errors.h"
#include "core/json/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zelk {

namespace {

// The result refers into the object, which must outlive it.
const Json& member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) {
    throw FormatException(QStringLiteral("Stored layout lacks \"%1\"").arg(QString::fromUtf8(key)));
  }
  return *found;
}

double number(const Json& object, const char* key) {
  const Json& value = member(object, key);
  // Integers count as numbers too, so a width stored as 200 loads like 200.0.
  if (!value.is_number()) {
    throw FormatException(QStringLiteral("Stored layout: \"%1\" is not a number").arg(QString::fromUtf8(key)));
  }
  return value.get<double>();
}

bool flag(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (!value.is_boolean()) {
    throw FormatException(QStringLiteral("Stored layout: \"%1\" is not a boolean").arg(QString::fromUtf8(key)));
  }
  return value.get<bool>();
}

int tabIndex(const Json& object) {
  const auto found = object.find("activeTabIndex");
  if (found == object.end() || found->is_null()) return 0;
  if (!found->is_number()) throw FormatException(QStringLiteral("Stored layout: \"activeTabIndex\" is not a number"));
  // is_number_integer is also true for unsigned values, so those are split off inside: one above
  // the int64 range would turn negative if read as signed.
  if (found->is_number_integer() || found->is_number_unsigned()) {
    // Saturated, so a huge stored index cannot wrap around.
    if (found->is_number_unsigned()) {
      const auto value = found->get<std::uint64_t>();
      return value > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(value);
    }
    const auto value = found->get<std::int64_t>();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(value);
  }
  // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2, while 1e12 is clamped to the
  // int maximum.
  const double value = std::trunc(found->get<double>());
  // The negated comparison also catches NaN, whose cast to int would be undefined.
  if (!(value < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (!(value > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  return int(value);
}

}  // namespace

QString encodePanelLayout(const PanelLayout& layout) {
  Json object = Json::object();
  object["leftWidth"] = layout.leftWidth;
  object["rightWidth"] = layout.rightWidth;
  object["leftCollapsed"] = layout.leftCollapsed;
  object["rightCollapsed"] = layout.rightCollapsed;
  object["splitRatio"] = layout.splitRatio;
  object["activeTabIndex"] = layout.activeTabIndex;
  return toQString(toCompactJson(object));
}

PanelLayout decodePanelLayout(const QString& text) {
  const Json object = parseJson(text.toStdString());
  if (!object.is_object()) throw FormatException(QStringLiteral("Stored layout is not a JSON object"));
  // Only types are checked here; widths and ratio are taken as stored, whatever their range.
  PanelLayout layout;
  layout.leftWidth = number(object, "leftWidth");
  layout.rightWidth = number(object, "rightWidth");
  layout.leftCollapsed = flag(object, "leftCollapsed");
  layout.rightCollapsed = flag(object, "rightCollapsed");
  layout.splitRatio = number(object, "splitRatio");
  layout.activeTabIndex = tabIndex(object);
  return layout;
}

}  // namespace zelk
