#pragma once
// Lore links in scene text: "[[name]]". Parsing and rendering are exact
// inverses, so renaming a target touches nothing but the matching links.
// Pure functions on UTF-16 text; none fails on any input.
#include <QString>

#include <vector>

namespace zelk {

struct InlineLoreSegment {
  enum class Kind { text, link };
  Kind kind = Kind::text;
  // The plain text, or the link's target exactly as written between the
  // brackets (untrimmed).
  QString value;

  static InlineLoreSegment text(QString value) { return {Kind::text, std::move(value)}; }
  static InlineLoreSegment link(QString target) { return {Kind::link, std::move(target)}; }
  // "LoreTextSegment(<text>)" or "LoreLinkSegment(<target>)".
  QString toString() const;
  bool operator==(const InlineLoreSegment&) const = default;
};

class InlineLoreLinkParser {
 public:
  // A link is "[[" up to the first "]]" after it, when what lies between
  // is not blank and holds no line break; "\[[" opens nothing. An empty
  // text gives one empty text segment; otherwise no text segment is empty.
  static std::vector<InlineLoreSegment> parse(const QString& text);
};

class InlineLoreLinkRenderer {
 public:
  static QString render(const std::vector<InlineLoreSegment>& segments);
};

class InlineLoreLinkEditor {
 public:
  // Links whose trimmed target equals the trimmed old name (case-sensitive)
  // get `newName` as given; the text itself when none matched.
  static QString renameTarget(const QString& text, const QString& oldName, const QString& newName);
  // Whether a link of the text targets the name (both trimmed).
  static bool linksTo(const QString& text, const QString& name);
  // Whether `name` can stand as a link target and parse back as the same
  // link: not blank, and without "]]" or a line break.
  static bool isValidTarget(const QString& name);
};

}  // namespace zelk
