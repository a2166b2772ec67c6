#include "features/references/presentation/reference_card.h"

#include "features/references/domain/image_location.h"

namespace zelk {

ReferenceCard ReferenceCard::of(const ReferenceModel& reference, bool fileExists, bool canSetPrimary) {
  ReferenceCard card;
  const bool web = isWebAddress(reference.filePath);
  // Web addresses are never fetched, so they show the placeholder too.
  card.picture = !web && fileExists ? Picture::file : Picture::placeholder;
  if (reference.primary) card.primaryMark = QStringLiteral("★ PRIMARY");
  card.name = reference.name;
  card.typeLine = toText(reference.type) + QStringLiteral(" • Priority ") + QString::number(reference.priority);
  card.offersSetPrimary = !reference.primary && canSetPrimary;
  if (!web && !fileExists) card.missingLine = QStringLiteral("Reference file missing");
  return card;
}

}  // namespace zelk
