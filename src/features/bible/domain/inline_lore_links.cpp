/*
 * Splits scene text into plain and link segments, puts segments back together, and uses the two to
 * find or rename link targets. The parser walks from left to right and gathers plain text in a
 * buffer, which it flushes when a link follows or the text ends. What is not a link, stray
 * brackets and backslashes included, stays in the text segments, so rendering restores it. The
 * editor methods skip the parse for text without "[[".
 */
#include "features/bible/domain/inline_lore_links.h"

namespace zelk {

namespace {

// The bounds check comes first, so callers may ask about a position at or past the end, as the
// parser does with i + 1 after a final backslash.
bool isOpenerAt(const QString& text, qsizetype i) {
  return i + 1 < text.size() && text.at(i) == QLatin1Char('[') && text.at(i + 1) == QLatin1Char('[');
}

bool holdsLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

QString InlineLoreSegment::toString() const {
  return (kind == Kind::text ? QStringLiteral("LoreTextSegment(") : QStringLiteral("LoreLinkSegment(")) + value +
         QLatin1Char(')');
}

std::vector<InlineLoreSegment> InlineLoreLinkParser::parse(const QString& text) {
  if (text.isEmpty()) return {InlineLoreSegment::text(QString())};
  std::vector<InlineLoreSegment> segments;
  QString buffer;
  // Where the next "]]", line break and non-space character lie. Every "[["
  // looks ahead of a later position than the one before it, so each of these
  // only moves forward and the whole text is read once.
  const qsizetype size = text.size();
  qsizetype close = -1;
  qsizetype lineBreak = -1;
  qsizetype ink = -1;
  // A result equal to size means that nothing was found. It then answers every later call too, so
  // a text full of unclosed "[[" is not searched to its end again for each of them.
  const auto nextFrom = [size](qsizetype& cached, qsizetype from, auto found) {
    if (cached >= from) return cached;
    cached = from;
    while (cached < size && !found(cached)) ++cached;
    return cached;
  };
  qsizetype i = 0;
  while (i < size) {
    // The backslash stays in the text, so rendering gives "\[[" back. Stepping over all three
    // characters keeps the brackets from being taken for an opener on the next round.
    if (text.at(i) == QLatin1Char('\\') && isOpenerAt(text, i + 1)) {
      buffer += text.mid(i, 3);
      i += 3;
      continue;
    }
    // The search for the end starts at i + 1, so a lone "[" or backslash at i is consumed as text
    // and the loop moves on.
    if (!isOpenerAt(text, i)) {
      // The plain run up to the next "[[" or backslash, in one piece.
      qsizetype end = i + 1;
      while (end < size && text.at(end) != QLatin1Char('[') && text.at(end) != QLatin1Char('\\')) ++end;
      buffer += QStringView(text).mid(i, end - i);
      i = end;
      continue;
    }
    const qsizetype inner = i + 2;
    const qsizetype closeAt = nextFrom(close, inner, [&text, size](qsizetype at) {
      return at + 1 < size && text.at(at) == QLatin1Char(']') && text.at(at + 1) == QLatin1Char(']');
    });
    const qsizetype breakAt = nextFrom(lineBreak, inner, [&text](qsizetype at) {
      return text.at(at) == QLatin1Char('\n') || text.at(at) == QLatin1Char('\r');
    });
    const qsizetype inkAt = nextFrom(ink, inner, [&text](qsizetype at) { return !text.at(at).isSpace(); });
    // "[[ ]]" fails because no non-space character lies before the close at 3; "[[a\nb]]" fails
    // because the break at 3 comes before the close at 5. Without any line break breakAt is size,
    // which is past every close.
    if (closeAt < size && inkAt < closeAt && breakAt > closeAt) {
      if (!buffer.isEmpty()) segments.push_back(InlineLoreSegment::text(std::exchange(buffer, QString())));
      segments.push_back(InlineLoreSegment::link(text.mid(inner, closeAt - inner)));
      i = closeAt + 2;
    } else {
      // Steps over the two brackets only, so a link further on is still found: in "[[ \n[[Ash]]"
      // the first opener becomes text and "[[Ash]]" a link.
      buffer += QStringLiteral("[[");
      i += 2;
    }
  }
  if (!buffer.isEmpty()) segments.push_back(InlineLoreSegment::text(buffer));
  return segments;
}

QString InlineLoreLinkRenderer::render(const std::vector<InlineLoreSegment>& segments) {
  QString text;
  for (const InlineLoreSegment& segment : segments) {
    text += segment.kind == InlineLoreSegment::Kind::text ? segment.value
                                                          : QStringLiteral("[[") + segment.value + QStringLiteral("]]");
  }
  return text;
}

QString InlineLoreLinkEditor::renameTarget(const QString& text, const QString& oldName, const QString& newName) {
  // Most beats hold no link at all; they need no parse.
  if (!text.contains(QStringLiteral("[["))) return text;
  std::vector<InlineLoreSegment> segments = InlineLoreLinkParser::parse(text);
  const QString old = oldName.trimmed();
  bool replaced = false;
  for (InlineLoreSegment& segment : segments) {
    if (segment.kind == InlineLoreSegment::Kind::link && segment.value.trimmed() == old) {
      // The whole target is replaced, with the spaces around it: renaming Ash to Elm turns "[[ Ash
      // ]]" into "[[Elm]]". The new name is not checked here; LoreBacklinkService asks
      // isValidTarget() first.
      segment.value = newName;
      replaced = true;
    }
  }
  return replaced ? InlineLoreLinkRenderer::render(segments) : text;
}

bool InlineLoreLinkEditor::linksTo(const QString& text, const QString& name) {
  if (!text.contains(QStringLiteral("[["))) return false;
  // A blank name matches nothing, as the parser makes no link with a blank target.
  const QString wanted = name.trimmed();
  for (const InlineLoreSegment& segment : InlineLoreLinkParser::parse(text)) {
    if (segment.kind == InlineLoreSegment::Kind::link && segment.value.trimmed() == wanted) return true;
  }
  return false;
}

bool InlineLoreLinkEditor::isValidTarget(const QString& name) {
  return !name.trimmed().isEmpty() && !name.contains(QStringLiteral("]]")) && !holdsLineBreak(name);
}

}  // namespace zelk
