#include "svg_bounds.h"

#include "core/images/bounded_picture.h"

#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace zelk::pictures {

namespace {

// One element of the document, in document order.
struct Element {
  qsizetype parent = -1;
  // The element a <use> draws, by id; empty otherwise.
  QString uses;
};

}  // namespace

// Every <use> counted as what it draws; a reference cycle never settles and
// is refused. A document that names a picture of another file is refused
// too, as far as this reading sees it (the lock keeps the file closed to
// every other naming).

bool drawsWithinBounds(const QByteArray& document) {
  QXmlStreamReader xml(document);
  std::vector<Element> elements;
  std::vector<qsizetype> open;
  QHash<QString, qsizetype> ids;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (qint64(elements.size()) >= kMaxSvgDrawnElements) return false;
      const QXmlStreamAttributes attributes = xml.attributes();
      QString href = attributes.value(QLatin1String("http://www.w3.org/1999/xlink"), QLatin1String("href")).toString();
      if (href.isEmpty()) href = attributes.value(QLatin1String("href")).toString();
      const QStringView name = xml.name();
      Element element;
      element.parent = open.empty() ? -1 : open.back();
      if (name == QLatin1String("use") && href.startsWith(QLatin1Char('#'))) element.uses = href.mid(1);
      if (name == QLatin1String("image") && !href.isEmpty() && !href.startsWith(QLatin1String("data:"))) return false;
      const QString id = attributes.value(QLatin1String("id")).toString();
      if (!id.isEmpty() && !ids.contains(id)) ids.insert(id, qsizetype(elements.size()));
      open.push_back(qsizetype(elements.size()));
      elements.push_back(std::move(element));
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    }
  }
  if (xml.hasError()) return false;
  // What each element draws, from the last to the first, a <use> taking
  // the previous pass's figure for what it names; a chain of uses settles
  // in as many passes as it is long.
  const qsizetype count = qsizetype(elements.size());
  std::vector<qint64> drawn(count, 0);
  constexpr int kPasses = 32;
  for (int pass = 0; pass < kPasses; ++pass) {
    std::vector<qint64> next(count, 0);
    for (qsizetype i = count - 1; i >= 0; --i) {
      qint64 own = 1;
      if (!elements[i].uses.isEmpty()) {
        const auto target = ids.constFind(elements[i].uses);
        if (target != ids.constEnd()) own += drawn[*target];
      }
      next[i] += own;
      if (next[i] > kMaxSvgDrawnElements) return false;
      if (elements[i].parent >= 0) next[elements[i].parent] += next[i];
    }
    const bool changed = next != drawn;
    drawn = std::move(next);
    if (!changed) return !drawn.empty() && drawn.front() <= kMaxSvgDrawnElements;
  }
  return false;
}

}  // namespace zelk::pictures
