#pragma once
// The frame of the weapon and wardrobe design sheets: a poster stack of
// placed elements on a canvas, and the three builders every element uses.
// A document text shows a field of the poster document and commits its key;
// a core text shows one of the asset's own values and commits through the
// sheet's owner; an image slot shows the document's image of its id. New
// values (setValues) refresh every shown text and slot in place, so a text
// being edited keeps what was typed.
#include "features/poster/domain/poster_document.h"
#include "features/poster/presentation/poster_text.h"

#include <QHash>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelk {

class PosterCanvas;
class PosterImageSlot;
class PosterStack;

class DesignSheet : public QWidget {
  Q_OBJECT

 public:
  using FieldCallback = std::function<void(const QString& key, const QString& text)>;
  using SlotCallback = std::function<void(const QString& slotId)>;
  using CoreCallback = std::function<void(const QString& core, const QString& text)>;

  struct Callbacks {
    CoreCallback core;
    FieldCallback field;
    SlotCallback pick;
    SlotCallback clear;
  };

  // How a placed element is framed.
  enum class Frame { none, panel };

  // One row of a sheet's table: where it sits (left, top, width, height in
  // design units), its frame and panel title, and what it holds.
  struct Element {
    QRectF rect;
    Frame frame;
    std::optional<QString> title;
    std::function<QWidget*()> content;
    std::function<QWidget*()> trailing{};
    std::optional<QMargins> padding{};
  };

  // Object names: "poster-text-<key>" for document texts, "poster-core-<name>"
  // for core texts, "poster-slot-<id>" for slots.
  static QString textName(const QString& key) { return QStringLiteral("poster-text-") + key; }
  static QString coreName(const QString& core) { return QStringLiteral("poster-core-") + core; }

  PosterCanvas* canvas() const { return m_canvas; }
  PosterStack* stack() const;
  const PosterDocument& document() const { return m_document; }

 protected:
  DesignSheet(QSizeF designSize, Callbacks callbacks, bool bounded, QWidget* parent);

  // Builds and places every element of `table`, in order.
  void place(const std::vector<Element>& table);
  void setValues(const QHash<QString, QString>& core, const PosterDocument& document);

  PosterText* text(const QString& key, const QString& hint, PosterText::Look look);
  // A document text whose value is `fallback` while no field is stored (or,
  // with `blankIsAbsent`, a blank one): shown as a value, not a hint, and a
  // commit equal to it writes nothing, so the default stays a default.
  PosterText* defaulted(const QString& key, const QString& fallback, const QString& hint, PosterText::Look look,
                        bool blankIsAbsent = false);
  PosterText* core(const QString& name, const QString& hint, PosterText::Look look);
  PosterImageSlot* slot(const QString& id, const QString& label);
  // A box filled with the colour `PosterSwatch::parseHex` reads from the
  // field `key`, empty when it reads none.
  QWidget* colourField(const QString& key);
  // What `defaulted` shows for `key`.
  QString defaultedValue(const QString& key, const QString& fallback, bool blankIsAbsent) const;
  // Commits `text` for a defaulted key unless it equals the default shown.
  void commitDefaulted(const QString& key, const QString& fallback, bool blankIsAbsent, const QString& text) const;
  // Runs `refresh` now and on every new document or core value.
  void onValues(std::function<void()> refresh);
  const Callbacks& callbacks() const { return m_callbacks; }

 private:
  Callbacks m_callbacks;
  PosterDocument m_document;
  QHash<QString, QString> m_core;
  PosterCanvas* m_canvas;
  std::vector<std::function<void()>> m_refreshers;
};

// Layout helpers for sheet contents (design units).
namespace sheet {

QWidget* column(std::vector<std::pair<QWidget*, int>> items, int spacing = 0);
QWidget* row(std::vector<std::pair<QWidget*, int>> items, int spacing = 0);
// `widget` at a fixed width or height.
QWidget* wide(QWidget* widget, int width);
QWidget* high(QWidget* widget, int height);
// A text at the height of its lines.
QWidget* natural(QWidget* widget);
// A fixed text that is not edited.
QWidget* label(const QString& text, poster::TextStyle style, Qt::Alignment alignment = Qt::AlignLeft, int lines = 1);
QWidget* gap();
// `base` filling the box with `over` above it where `place` puts it for
// the box's size.
QWidget* overlay(QWidget* base, QWidget* over, std::function<QRect(QSize)> place);

}  // namespace sheet

}  // namespace zelk
