/*
 * Builds the widgets of a blueprint and keeps them in step with a poster document. The constructor
 * turns each panel's block into a widget through BlockBuilder, and every text or slot made on the
 * way adds a refresher to the poster. Edits travel outwards through the callbacks and leave the
 * poster's own document unchanged; new values come back through setDocument, which runs the
 * refreshers.
 */
#include "features/poster/presentation/blueprint_poster.h"

#include "features/poster/presentation/blueprint_block_builder.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"

namespace zelk {

// The edit callback and the refresher hold plain pointers to the poster and the view, so a text
// has to live as long as the poster that refreshes it. The key is captured by value because the
// caller's string is often a temporary.
PosterText* BlockBuilder::text(const QString& key, const QString& hint, PosterText::Look look) {
  BlueprintPoster* owner = &poster;
  auto* view = new PosterText(fieldOf(document(), key), hint, look, [owner, key](const QString& typed) {
    if (owner->m_field) owner->m_field(key, typed);
  });
  view->setObjectName(QStringLiteral("poster-text-") + key);
  view->journalsTyping();
  // Besides the value, this passes on whether the document holds an edit for the key, which the
  // constructor's arguments don't carry. The refresher makes the same call for later documents.
  view->setValue(fieldOf(document(), key), document().holds(key));
  poster.m_refreshers.push_back(
      [view, key](const PosterDocument& next) { view->setValue(fieldOf(next, key), next.holds(key)); });
  return view;
}

// Works like text(): the image path is read once from the current document and then again by a
// refresher. Picking and removing only report the slot's id; the image changes when a new document
// arrives.
PosterImageSlot* BlockBuilder::slot(const QString& id, const QString& label) {
  BlueprintPoster* owner = &poster;
  auto* view = new PosterImageSlot(
      id, label, imageOf(document(), id),
      [owner, id] {
        if (owner->m_pick) owner->m_pick(id);
      },
      [owner, id] {
        if (owner->m_remove) owner->m_remove(id);
      });
  poster.m_refreshers.push_back([view, id](const PosterDocument& next) { view->setImagePath(imageOf(next, id)); });
  return view;
}

void BlockBuilder::set(const QString& key, const QString& value) {
  if (poster.m_field) poster.m_field(key, value);
}

// A custom block without a maker still yields an empty widget, so its panel has some content to
// hold.
QWidget* BlockBuilder::operator()(const PosterCustomBlock& block) { return block.make ? block.make() : new QWidget; }

BlueprintPoster::BlueprintPoster(const PosterBlueprint& blueprint, QString title, PosterDocument document,
                                 FieldCallback field, SlotCallback pick, SlotCallback remove, bool bounded,
                                 QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_document(std::move(document)),
      m_field(std::move(field)),
      m_pick(std::move(pick)),
      m_remove(std::move(remove)) {
  setObjectName(QStringLiteral("blueprint-poster"));
  auto* stack = new PosterStack(blueprint.size);
  // Building the blocks reads m_document and m_title and fills m_refreshers, so those members have
  // to be initialised before this loop runs.
  for (const PosterBlueprintPanel& panel : blueprint.panels) {
    stack->place(new PosterPanel(panel.title, buildBlock(panel.block)), panel.rect);
  }
  m_canvas = new PosterCanvas(stack, bounded, this);
  m_canvas->setKind(blueprint.kind);
  auto* layout = BlockBuilder::column(this);
  layout->addWidget(m_canvas);
}

PosterStack* BlueprintPoster::stack() const { return m_canvas->stack(); }

QWidget* BlueprintPoster::buildBlock(const PosterBlock& block) {
  BlockBuilder builder{*this};
  // The stated return type gives std::visit one common type for every alternative, since the
  // overloads may return different widget classes. A new kind of block without a matching overload
  // fails to compile here.
  return std::visit([&builder](const auto& kind) -> QWidget* { return builder(kind); }, block);
}

void BlueprintPoster::setDocument(const PosterDocument& document) {
  // An equal document ends here, so no view is touched. Otherwise the document is stored before
  // the refreshers run, and document() already answers with the new one while they work.
  if (document == m_document) return;
  m_document = document;
  for (const auto& refresh : m_refreshers) refresh(m_document);
}

}  // namespace zelk
