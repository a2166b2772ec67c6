#pragma once
// Private to the blueprint poster's source files: makes the view of each
// block kind, reading the poster's document and keeping its refreshers.
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_text.h"

#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include <optional>

namespace zelk {

class PosterImageSlot;

struct BlockBuilder {
  BlueprintPoster& poster;

  const PosterDocument& document() const { return poster.m_document; }

  // A text keyed "poster-text-<key>" that commits through the field callback.
  PosterText* text(const QString& key, const QString& hint, PosterText::Look look);
  PosterImageSlot* slot(const QString& id, const QString& label);
  void set(const QString& key, const QString& value);

  QWidget* operator()(const PosterCustomBlock& block);
  // Events (blueprint_event_blocks.cpp).
  QWidget* operator()(const PosterLegendBlock&);
  QWidget* operator()(const PosterEventsBlock& block);
  QWidget* eventCard(const QString& prefix, int n);
  QWidget* operator()(const PosterTimelineBlock& block);
  // Texts (blueprint_text_blocks.cpp).
  QWidget* operator()(const PosterSectionsBlock& block);
  QWidget* operator()(const PosterListBlock& block);
  QWidget* operator()(const PosterChipsBlock& block);
  QWidget* operator()(const PosterNotesBlock& block);
  QWidget* operator()(const PosterIdentityBlock& block);
  // Choices (blueprint_choice_blocks.cpp).
  QWidget* operator()(const PosterChoiceBlock& block);
  QWidget* operator()(const PosterScaleBlock& block);
  QWidget* operator()(const PosterPaletteBlock& block);
  // Images (blueprint_image_blocks.cpp).
  QWidget* operator()(const PosterMembersBlock& block);
  QWidget* operator()(const PosterHierarchyBlock& block);
  QWidget* operator()(const PosterSlotsBlock& block);

  // Helpers of the block views, members so that they stay apart from the
  // file-local helpers of other sources compiled in the same batch.
  static inline const QString kEmDash = QStringLiteral("\u2014");

  static QString fieldOf(const PosterDocument& document, const QString& key) {
    return document.field(key).value_or(QString());
  }

  static std::optional<QString> imageOf(const PosterDocument& document, const QString& slot) {
    return document.image(slot);
  }

  static QVBoxLayout* column(QWidget* owner, int spacing = 0) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
  }

  static QHBoxLayout* row(QWidget* owner, int spacing = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
  }

  // A child that takes an equal share of its row or column.
  static QWidget* shared(QWidget* widget) {
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return widget;
  }

  static QWidget* spacer() { return shared(new QWidget); }

  static void setSelected(QWidget* widget, bool selected) {
    widget->setProperty("selected", selected);
    widget->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  }
};

}  // namespace zelk
