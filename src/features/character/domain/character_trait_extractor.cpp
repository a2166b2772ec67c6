/*
 * Builds the prompt that asks for a character's traits, and turns the reply into checked
 * proposals. `parseProposals` strips a code fence, parses the JSON and passes each trait through
 * `proposalOf` and its quotes through `citationOf`. The first bad trait or citation throws, so a
 * caller gets the complete list or an exception. The names in `fieldNames` go into the prompt,
 * decide which traits are accepted and match the branches of `applyTraitToModel`, so these have to
 * change together.
 */
#include "features/character/domain/character_trait_extractor.h"

#include "core/errors.h"
#include "core/json/json.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>
#include <cmath>
#include <limits>

namespace zelk {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const QString& message) { throw FormatException(message); }

// Callers test `is_string` first: on another kind `get` throws the JSON library's own exception,
// not the `FormatException` that `fail` gives.
QString textOf(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// The text inside a fenced block whose first line may name a language.
QString unfenced(const QString& reply) {
  const QString trimmed = reply.trimmed();
  const QString fence = QStringLiteral("```");
  if (!trimmed.startsWith(fence)) return trimmed;
  const qsizetype lineEnd = trimmed.indexOf(QLatin1Char('\n'));
  const qsizetype closing = trimmed.lastIndexOf(fence);
  // Covers a fence without a line break and one never closed. In an unclosed block the last fence
  // is the opening one at 0, before the line end, and the text is returned as it came.
  if (lineEnd <= 0 || lineEnd >= closing) return trimmed;
  // For "```json\n{}\n```" the line end is 7 and the closing fence 11, so three characters from 8
  // on are taken and trimmed to "{}".
  return trimmed.mid(lineEnd + 1, closing - lineEnd - 1).trimmed();
}

TraitCitation citationOf(const Json& entry) {
  if (!entry.is_object()) fail(QStringLiteral("Citation must be an object."));
  const auto quote = entry.find("quote");
  // Absent and null pass this check and are refused below with the message about what a citation
  // needs.
  if (quote != entry.end() && !quote->is_null() && !quote->is_string()) {
    fail(QStringLiteral("Citation quote must be a text."));
  }
  const auto chapter = entry.find("chapter");
  const bool hasQuote = quote != entry.end() && quote->is_string();
  if (chapter == entry.end() || !chapter->is_number() || !hasQuote || textOf(*quote).trimmed().isEmpty()) {
    fail(QStringLiteral("Citation needs a numeric chapter and a non-empty quote."));
  }
  // A fractional chapter loses its fraction, so 3.7 counts as 3.
  const double number = std::trunc(chapter->get<double>());
  constexpr double kLimit = 9.0e18;
  // The parser keeps non-negative integers as unsigned, so they come through the double: 12
  // becomes 12.0 and then 12. The clamp keeps the cast defined, as 9.0e18 is still under the
  // qint64 maximum of about 9.22e18. Signed integers are taken directly, without rounding.
  const qint64 whole = chapter->is_number_integer() && !chapter->is_number_unsigned()
                           ? chapter->get<qint64>()
                           : static_cast<qint64>(std::clamp(number, -kLimit, kLimit));
  return TraitCitation{whole, textOf(*quote).trimmed()};
}

TraitProposal proposalOf(const Json& entry) {
  if (!entry.is_object()) fail(QStringLiteral("Trait entry must be an object."));
  const auto field = entry.find("field");
  const auto value = entry.find("value");
  if (field != entry.end() && !field->is_null() && !field->is_string()) fail(QStringLiteral("Trait field must be a text."));
  if (value != entry.end() && !value->is_null() && !value->is_string()) fail(QStringLiteral("Trait value must be a text."));
  const bool hasField = field != entry.end() && field->is_string();
  const bool hasValue = value != entry.end() && value->is_string();
  // The word "null" stands in the error message for a field that is absent or null.
  const QString name = hasField ? textOf(*field) : QStringLiteral("null");
  if (!hasField || !hasValue || !CharacterTraitExtractor::fieldNames().contains(name)) {
    fail(QStringLiteral("Trait field \"%1\" is not a profile field.").arg(name));
  }
  const QString text = textOf(*value).trimmed();
  if (text.isEmpty()) fail(QStringLiteral("Trait \"%1\" has an empty value.").arg(name));
  const auto citations = entry.find("citations");
  // An empty array is refused like a missing one, so each proposal carries at least one citation.
  if (citations == entry.end() || !citations->is_array() || citations->empty()) {
    fail(QStringLiteral("Trait \"%1\" has no citations; proposals must be quoted.").arg(name));
  }
  TraitProposal proposal{name, text, {}};
  for (const Json& citation : *citations) proposal.citations.push_back(citationOf(citation));
  return proposal;
}

}  // namespace

const QStringList& CharacterTraitExtractor::fieldNames() {
  // Names are compared with case, so a reply with "Hair" is refused.
  static const QStringList names{"gender", "age", "heightCm", "hair", "eyes", "skin", "voice", "personality"};
  return names;
}

QString CharacterTraitExtractor::capManuscript(const QString& manuscript) {
  if (manuscript.size() <= kManuscriptLimit) return manuscript;
  // The marker comes on top of the limit, so a cut text is six characters longer than
  // `kManuscriptLimit`.
  return manuscript.left(kManuscriptLimit) + QStringLiteral("\n[...]");
}

QString CharacterTraitExtractor::buildExtractionPrompt(const QString& characterName, const QString& manuscript) {
  if (manuscript.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("Manuscript excerpt must not be empty."));
  // The name is filled into its own line before the lines are joined, so a "%1" inside the
  // manuscript stays as written.
  const QStringList lines{
      QStringLiteral("You are extracting physical and personality traits of the character \"%1\" from the "
                     "manuscript excerpt below.")
          .arg(characterName),
      QStringLiteral("Respond ONLY with a JSON object, no prose."),
      QStringLiteral("Schema: {\"traits\":[{\"field\":\"...\",\"value\":\"...\",\"tag\":\"explicit\"|\"inferred\","
                     "\"citations\":[{\"chapter\":N,\"quote\":\"...\"}]}],\"unknown\":[\"field\",...]}"),
      QStringLiteral("Allowed field names: ") + fieldNames().join(QStringLiteral(", ")) + QLatin1Char('.'),
      QStringLiteral("Every trait MUST carry at least one citation quoting the manuscript verbatim with its chapter "
                     "number. Use tag \"explicit\" only when the text states the trait directly; otherwise "
                     "\"inferred\". List fields the text never mentions under \"unknown\" instead of guessing."),
      QString(),
      QStringLiteral("MANUSCRIPT:"),
      capManuscript(manuscript),
  };
  return lines.join(QLatin1Char('\n'));
}

TraitProposalResult CharacterTraitExtractor::parseProposals(const QString& reply) {
  Json decoded;
  try {
    decoded = parseJson(unfenced(reply).toStdString());
  } catch (const FormatException&) {
    // Replaces the parser's own message with a fixed one of the same exception type.
    fail(QStringLiteral("Provider reply is not valid JSON."));
  }
  if (!decoded.is_object()) fail(QStringLiteral("Provider reply must be a JSON object with traits/unknown."));
  const auto traits = decoded.find("traits");
  // The array must be there but may be empty, which gives a result without proposals.
  if (traits == decoded.end() || !traits->is_array()) fail(QStringLiteral("Missing \"traits\" array in reply."));
  TraitProposalResult result;
  for (const Json& entry : *traits) result.proposals.push_back(proposalOf(entry));
  const auto unknown = decoded.find("unknown");
  // More lenient than the traits: a missing or wrongly typed list is ignored, and entries that are
  // not texts are skipped.
  if (unknown != decoded.end() && unknown->is_array()) {
    for (const Json& entry : *unknown) {
      if (entry.is_string()) result.unknown << textOf(entry);
    }
  }
  return result;
}

CharacterModel applyTraitToModel(const CharacterModel& character, const QString& field, const QString& value) {
  // Works on a copy. Text fields take the value as given, and a number that cannot be read leaves
  // the old age or height in place.
  CharacterModel next = character;
  if (field == QLatin1String("gender")) {
    next.gender = value;
  } else if (field == QLatin1String("age")) {
    // The first run of digits: a range such as "30-35" reads as its start.
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(value);
    bool ok = false;
    const qint64 age = match.hasMatch() ? match.captured().toLongLong(&ok) : 0;
    // False without digits and on overflow, so the placeholder 0 is not stored.
    if (ok) next.age = age;
  } else if (field == QLatin1String("heightCm")) {
    // The first number, as the poster reads a typed height.
    static const QRegularExpression number(QStringLiteral("[0-9]+(?:[.,][0-9]+)?"));
    const QRegularExpressionMatch match = number.match(value);
    bool ok = false;
    const double height =
        match.hasMatch() ? match.captured().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok) : 0;
    // "172,5 cm" stores 172.5. Text without a number, or with one too large for a double, changes
    // nothing.
    if (ok && std::isfinite(height)) next.heightCm = height;
  } else if (field == QLatin1String("hair")) {
    next.hair = value;
  } else if (field == QLatin1String("eyes")) {
    next.eyes = value;
  } else if (field == QLatin1String("skin")) {
    next.skin = value;
  } else if (field == QLatin1String("voice")) {
    next.voice = value;
  } else if (field == QLatin1String("personality")) {
    next.personality = value;
  } else {
    // A name added to `fieldNames` without a branch above would pass the parser and end up here.
    throw StateError(QStringLiteral("Unknown trait field \"%1\".").arg(field));
  }
  return next;
}

}  // namespace zelk
