// The blocks of events in time: the legend of event kinds, the events along
// an axis with their cards, and the timeline of dated names.
#include "features/poster/presentation/blueprint_block_builder.h"
#include "features/poster/presentation/blueprint_block_views.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_style.h"

#include <cmath>

namespace zelk {

namespace {

constexpr int kEventStrip = 56;

}  // namespace

QWidget* BlockBuilder::operator()(const PosterLegendBlock&) {
  auto* box = new QWidget;
  auto* rows = column(box, 8);
  const auto& kinds = posterEventKinds();
  for (std::size_t index = 0; index < kinds.size(); ++index) {
    auto* cell = new PosterCell;
    auto* line = row(cell);
    line->addSpacing(14);
    auto* mark = new BlueprintEventMark(22);
    mark->setKind(static_cast<int>(index));
    line->addWidget(mark);
    line->addSpacing(14);
    auto* label = new PosterLabel(kinds[index].label.toUpper(), poster::labelStyle().withColor(poster::kText));
    label->setFixedWidth(128);
    line->addWidget(label);
    auto* description = new PosterLabel(kinds[index].description, poster::smallStyle(), 2);
    description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(description, 1, Qt::AlignVCenter);
    line->addSpacing(10);
    rows->addWidget(shared(cell), 1);
  }
  return box;
}

QWidget* BlockBuilder::operator()(const PosterEventsBlock& block) {
  auto* box = new QWidget;
  auto* bands = column(box);
  auto* upper = new QWidget;
  auto* strip = new QWidget;
  auto* lower = new QWidget;
  strip->setFixedHeight(kEventStrip);
  auto* upperRow = row(upper);
  auto* stripRow = row(strip);
  auto* lowerRow = row(lower);
  for (int n = 1; n <= block.count; ++n) {
    const bool odd = n % 2 == 1;
    QWidget* card = eventCard(block.prefix, n);
    (odd ? upperRow : lowerRow)->addWidget(card, 1);
    (odd ? lowerRow : upperRow)->addWidget(spacer(), 1);

    auto* axis = new QWidget;
    auto* pieces = column(axis);
    auto* date = text(posterKey(block.prefix, n, QStringLiteral("date")), QStringLiteral("Date"),
                      {.style = poster::smallStyle(), .alignment = Qt::AlignHCenter});
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    if (odd) pieces->addSpacing(17);
    if (!odd) pieces->addWidget(date, 1);
    pieces->addWidget(new BlueprintAxisPiece(1.5, 12, poster::kCanvas));
    if (odd) pieces->addWidget(date, 1);
    if (!odd) pieces->addSpacing(17);
    stripRow->addWidget(shared(axis), 1);
  }
  bands->addWidget(shared(upper), 1);
  bands->addWidget(strip);
  bands->addWidget(shared(lower), 1);
  return box;
}

QWidget* BlockBuilder::eventCard(const QString& prefix, int n) {
  const QString id = posterKey(prefix, n);
  const QString kindKey = posterKey(prefix, n, QStringLiteral("kind"));
  auto* holder = new QWidget;
  auto* margins = row(holder);
  margins->setContentsMargins(4, 0, 4, 0);
  auto* card = new PosterCell;
  card->setObjectName(QStringLiteral("poster-event-") + id);
  margins->addWidget(card);
  auto* content = column(card);
  content->setContentsMargins(8, 6, 8, 6);
  auto* head = new QWidget;
  auto* headRow = row(head, 6);
  auto* mark = new BlueprintEventMark(16);
  mark->setObjectName(QStringLiteral("poster-event-kind-") + id);
  mark->setCursor(Qt::PointingHandCursor);
  headRow->addWidget(mark, 0, Qt::AlignVCenter);
  auto* title = text(posterKey(prefix, n, QStringLiteral("title")), QString(),
                     {.style = poster::labelStyle().withSize(12)});
  headRow->addWidget(shared(title), 1);
  head->setFixedHeight(18);
  content->addWidget(head);
  content->addSpacing(4);
  content->addWidget(shared(text(posterKey(prefix, n, QStringLiteral("text")), QStringLiteral("What happened."),
                                 {.style = poster::smallStyle(), .maxLines = 2})),
                     1);
  BlueprintPoster* owner = &poster;
  const auto show = [mark, title, card, owner, kindKey](const PosterDocument& next) {
    const auto& kinds = posterEventKinds();
    const int kind = posterEventKindIndex(fieldOf(next, kindKey));
    const int following = (kind + 1) % static_cast<int>(kinds.size());
    mark->setKind(kind);
    mark->setAccessibleName(kinds[kind].label + QStringLiteral(". Tap for ") + kinds[following].label);
    mark->onTap = [owner, kindKey, id = kinds[following].id] {
      if (owner->m_field) owner->m_field(kindKey, id);
    };
    title->setHint(kinds[kind].label);
    card->setBorder(kinds[kind].id == QStringLiteral("turning") ? poster::kTurningBorder : poster::kBorder);
  };
  show(document());
  poster.m_refreshers.push_back(show);
  return shared(holder);
}

QWidget* BlockBuilder::operator()(const PosterTimelineBlock& block) {
  auto* box = new QWidget;
  auto* columns = row(box);
  for (int n = 1; n <= block.count; ++n) {
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("poster-timeline-") + posterKey(block.prefix, n));
    auto* parts = column(entry);
    parts->addStretch(1);
    auto* date = text(posterKey(block.prefix, n, QStringLiteral("date")), QStringLiteral("Date"),
                      {.style = poster::bodyStyle().withSpacing(1.2), .alignment = Qt::AlignHCenter});
    date->setFixedHeight(static_cast<int>(std::ceil(poster::bodyStyle().lineSpacing())));
    parts->addWidget(date);
    parts->addSpacing(8);
    parts->addWidget(new BlueprintAxisPiece(1.2, 16, poster::kStrongFill));
    parts->addSpacing(8);
    auto* name = text(posterKey(block.prefix, n, QStringLiteral("name")), QStringLiteral("Name"),
                      {.style = poster::smallStyle(), .alignment = Qt::AlignHCenter});
    name->setFixedHeight(static_cast<int>(std::ceil(poster::smallStyle().lineSpacing())) + 2);
    parts->addWidget(name);
    parts->addStretch(1);
    columns->addWidget(shared(entry), 1);
  }
  return box;
}

}  // namespace zelk
