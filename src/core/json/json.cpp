#include "core/json/json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelk {

namespace {

void writeString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void newline(std::string& out, int indent, int depth) {
  out.push_back('\n');
  out.append(static_cast<size_t>(indent * depth), ' ');
}

void write(std::string& out, const Json& value, int indent, int depth) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      // JSON has no NaN or infinity.
      out += std::isfinite(d) ? formatDouble(d) : std::string("null");
      return;
    }
    case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::binary: out += "null"; return;
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) newline(out, indent, depth + 1);
        write(out, element, indent, depth + 1);
      }
      if (indent > 0) newline(out, indent, depth);
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) newline(out, indent, depth + 1);
        writeString(out, it.key());
        out += indent > 0 ? ": " : ":";
        write(out, it.value(), indent, depth + 1);
      }
      if (indent > 0) newline(out, indent, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string toCompactJson(const Json& value) {
  std::string out;
  write(out, value, 0, 0);
  return out;
}

std::string toPrettyJson(const Json& value, bool finalNewline) {
  std::string out;
  write(out, value, 2, 0);
  if (finalNewline) out.push_back('\n');
  return out;
}

namespace {

// Builds the document from the parser's events. nlohmann's own builder
// inserts each key of an ordered object through a linear search of the keys
// before it, so an object of n keys from a file, an archive, a server or a
// model cost n² steps; here a large object's keys are looked up in a hash
// index, keeping their order and the last value of a repeated key.
class LinearJsonBuilder {
 public:
  using Items = Json::object_t::Container;

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return place(value); }
  bool string(std::string& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Frame& frame = m_open.back();
    Items& items = frame.value->get_ref<Json::object_t&>();
    std::size_t at = items.size();
    if (frame.index) {
      at = frame.index->try_emplace(name, items.size()).first->second;
    } else {
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].first == name) at = i;
      }
    }
    if (at == items.size()) {
      items.emplace_back(std::move(name), nullptr);
      if (!frame.index && items.size() > kLinearKeys) {
        frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        for (std::size_t i = 0; i < items.size(); ++i) frame.index->emplace(items[i].first, i);
      }
    }
    m_slot = &items[at].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    m_error = QString::fromUtf8(error.what());
    return false;
  }

  Json take() { return std::move(m_root); }
  const QString& error() const { return m_error; }

 private:
  // Small objects, the usual case, are searched in place.
  static constexpr std::size_t kLinearKeys = 16;

  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  // Where the next value goes; a container's own values go into it, and it
  // never grows while one of them is still open, so the pointers hold.
  Json* slot(Json&& value) {
    if (m_open.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    Json* parent = m_open.back().value;
    if (parent->is_array()) {
      Json::array_t& elements = parent->get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    *m_slot = std::move(value);
    return m_slot;
  }
  bool place(Json&& value) {
    slot(std::move(value));
    return true;
  }
  bool open(Json&& container) {
    m_open.push_back({slot(std::move(container)), nullptr});
    return true;
  }
  bool close() {
    m_open.pop_back();
    return true;
  }

  Json m_root;
  Json* m_slot = nullptr;
  std::vector<Frame> m_open;
  QString m_error;
};

}  // namespace

Json parseJson(const std::string& utf8) {
  LinearJsonBuilder builder;
  if (!Json::sax_parse(utf8, &builder)) {
    throw FormatException(builder.error().isEmpty() ? QStringLiteral("The JSON text is not complete.")
                                                    : builder.error());
  }
  return builder.take();
}

Json parseJson(const QByteArray& utf8) { return parseJson(utf8.toStdString()); }

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  // Shortest round-trip digits in scientific form: "-d.ddde+XX".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific(buffer, result.ptr);

  std::string sign;
  size_t pos = 0;
  if (scientific[0] == '-') {
    sign = "-";
    pos = 1;
  }
  const size_t ePos = scientific.find('e');
  std::string digits;
  for (size_t i = pos; i < ePos; ++i) {
    if (scientific[i] != '.') digits.push_back(scientific[i]);
  }
  const int exponent = std::stoi(scientific.substr(ePos + 1));
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point

  std::string out = sign;
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<size_t>(n));
    out.push_back('.');
    out += digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out.push_back('e');
    out += (n - 1) >= 0 ? "+" : "-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace zelk
