/*
 * Binds the editable widgets of a poster sheet to a document and a set of core values. The factory
 * methods create a widget, show its present value and register a refresher; setValues stores new
 * data and runs all refreshers, so widgets are updated in place instead of rebuilt. Edits travel
 * the other way through the callbacks and do not change the stored data here: they show up in it
 * only when the owner calls setValues again. The helpers in the sheet namespace arrange such
 * widgets in rows, columns and overlays.
 */
#include "features/production_assets/presentation/design_sheet.h"

#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"

#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace zelk {

namespace {

class ColourField final : public QWidget {
 public:
  void setColour(std::optional<QColor> colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    // An invalid variant removes the dynamic property, so a reader can tell "no colour" from any
    // real colour.
    setProperty("colour", colour ? QVariant(*colour) : QVariant());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(poster::kBorder, 1));
    painter.setBrush(m_colour ? QBrush(*m_colour) : QBrush(poster::kCellFill));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  }

 private:
  std::optional<QColor> m_colour;
};

// Darkens a picture behind the words set over it: whatever the picture,
// the poster's texts read on it as they read on the canvas.
// An empty picture slot is the poster's own dark cell and keeps its label
// in view: the scrim is drawn only while a picture shows. It is painted
// again whenever the slot below it is.
class Scrim final : public QWidget {
 public:
  // The cast gives null for a base that is not an image slot, and the scrim is then drawn at every
  // paint.
  explicit Scrim(QWidget* base) : m_slot(dynamic_cast<PosterImageSlot*>(base)) {
    setObjectName(QStringLiteral("poster-scrim"));
    // Lets clicks on the darkened area reach the base below, as if the scrim were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_slot != nullptr && !m_slot->showsImage()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(poster::kScrim);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
  }

 private:
  const PosterImageSlot* m_slot;
};

class Overlaid final : public QWidget {
 public:
  Overlaid(QWidget* base, QWidget* over, std::function<QRect(QSize)> place)
      : m_base(base), m_scrim(new Scrim(base)), m_over(over), m_place(std::move(place)) {
    base->setParent(this);
    m_scrim->setParent(this);
    over->setParent(this);
    // The stacking order from below is base, scrim, words. Raising the scrim and then the words
    // keeps the words above the darkening.
    m_scrim->raise();
    over->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    m_base->setGeometry(rect());
    const QRect words = m_place(event->size());
    m_over->setGeometry(words);
    // The scrim reaches 6 units past the words on each side but never outside this widget. Words
    // at (20, 10) sized 100 by 40 give a scrim at (14, 4) sized 112 by 52; words at the left edge
    // give one that starts at 0 and not at -6.
    m_scrim->setGeometry(words.adjusted(-6, -6, 6, 6).intersected(rect()));
  }

 private:
  QWidget* m_base;
  QWidget* m_scrim;
  QWidget* m_over;
  std::function<QRect(QSize)> m_place;
};

}  // namespace

DesignSheet::DesignSheet(QSizeF designSize, Callbacks callbacks, bool bounded, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_canvas(new PosterCanvas(new PosterStack(designSize), bounded)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_canvas);
}

PosterStack* DesignSheet::stack() const { return m_canvas->stack(); }

// The table's functions are run here to create the widgets, so each call places a new set. Only
// panel elements use the title, trailing widget and padding; others go onto the stack bare.
void DesignSheet::place(const std::vector<Element>& table) {
  for (const Element& element : table) {
    QWidget* content = element.content();
    QWidget* placed = content;
    if (element.frame == Frame::panel) {
      placed = new PosterPanel(element.title, content, element.trailing ? element.trailing() : nullptr,
                               element.padding.value_or(PosterPanel::defaultPadding()));
    }
    stack()->place(placed, element.rect);
  }
}

void DesignSheet::setValues(const QHash<QString, QString>& core, const PosterDocument& document) {
  // Equal data returns early, so a repeated call leaves the widgets untouched.
  if (core == m_core && document == m_document) return;
  m_core = core;
  m_document = document;
  // Both members are set before this loop because the refreshers read them rather than the
  // arguments.
  for (const auto& refresh : m_refreshers) refresh();
}

// Runs the refresher once at registration, so a widget made after setValues is up to date from the
// start. The refreshers are kept for the life of the sheet and hold plain pointers, so the widgets
// they name must live as long.
void DesignSheet::onValues(std::function<void()> refresh) {
  refresh();
  m_refreshers.push_back(std::move(refresh));
}

PosterText* DesignSheet::text(const QString& key, const QString& hint, PosterText::Look look) {
  const FieldCallback field = m_callbacks.field;
  auto* shown = new PosterText(m_document.field(key).value_or(QString()), hint, look,
                               [field, key](const QString& typed) {
                                 if (field) field(key, typed);
                               });
  shown->setObjectName(textName(key));
  shown->journalsTyping();
  // A missing field and an empty one give the same text here, so the result of holds is passed
  // along beside it.
  onValues([this, shown, key] { shown->setValue(m_document.field(key).value_or(QString()), m_document.holds(key)); });
  return shown;
}

// With blankIsAbsent a stored "  " gives the fallback; without it the blanks are returned as they
// are. A real value is returned untrimmed.
QString DesignSheet::defaultedValue(const QString& key, const QString& fallback, bool blankIsAbsent) const {
  const std::optional<QString> stored = m_document.field(key);
  if (!stored || (blankIsAbsent && stored->trimmed().isEmpty())) return fallback;
  return *stored;
}

void DesignSheet::commitDefaulted(const QString& key, const QString& fallback, bool blankIsAbsent,
                                  const QString& typed) const {
  const std::optional<QString> stored = m_document.field(key);
  const bool showsDefault = !stored || (blankIsAbsent && stored->trimmed().isEmpty());
  // Committing an untouched default must not write it into the document. If "Red" is the fallback
  // and nothing is stored, typing "Red" reports nothing; if "Blue" is stored, typing "Red" is
  // reported. Only the typed text is trimmed, so a fallback needs to be free of outer blanks to
  // match.
  if (showsDefault && typed.trimmed() == fallback) return;
  if (m_callbacks.field) m_callbacks.field(key, typed);
}

PosterText* DesignSheet::defaulted(const QString& key, const QString& fallback, const QString& hint,
                                   PosterText::Look look, bool blankIsAbsent) {
  auto* shown = new PosterText(defaultedValue(key, fallback, blankIsAbsent), hint, look,
                               [this, key, fallback, blankIsAbsent](const QString& typed) {
                                 commitDefaulted(key, fallback, blankIsAbsent, typed);
                               });
  shown->setObjectName(textName(key));
  shown->journalsTyping();
  onValues([this, shown, key, fallback, blankIsAbsent] {
    shown->setValue(defaultedValue(key, fallback, blankIsAbsent), m_document.holds(key));
  });
  return shown;
}

PosterText* DesignSheet::core(const QString& name, const QString& hint, PosterText::Look look) {
  const CoreCallback commit = m_callbacks.core;
  auto* shown = new PosterText(m_core.value(name), hint, look, [commit, name](const QString& typed) {
    if (commit) commit(name, typed);
  });
  shown->setObjectName(coreName(name));
  shown->journalsTyping();
  onValues([this, shown, name] { shown->setValue(m_core.value(name)); });
  return shown;
}

PosterImageSlot* DesignSheet::slot(const QString& id, const QString& label) {
  const SlotCallback pick = m_callbacks.pick;
  const SlotCallback clear = m_callbacks.clear;
  auto* shown = new PosterImageSlot(
      id, label, m_document.image(id),
      [pick, id] {
        if (pick) pick(id);
      },
      [clear, id] {
        if (clear) clear(id);
      });
  // The slot takes whatever area its place offers, and the size of a picture cannot push its
  // neighbours aside.
  shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  onValues([this, shown, id] { shown->setImagePath(m_document.image(id)); });
  return shown;
}

QWidget* DesignSheet::colourField(const QString& key) {
  auto* field = new ColourField;
  field->setObjectName(QStringLiteral("poster-colour-") + key);
  onValues([this, field, key] { field->setColour(PosterSwatch::parseHex(m_document.field(key).value_or(QString()))); });
  return field;
}

namespace sheet {

namespace {

QBoxLayout* box(QWidget* owner, QBoxLayout::Direction direction, int spacing) {
  auto* layout = new QBoxLayout(direction, owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

void fill(QBoxLayout* layout, const std::vector<std::pair<QWidget*, int>>& items) {
  for (const auto& [widget, stretch] : items) {
    // A null entry stands for empty stretch space of the given weight.
    if (widget == nullptr) {
      layout->addStretch(stretch);
      continue;
    }
    if (stretch > 0) {
      // Along the layout's direction the size hint is ignored, so stretches alone divide the
      // space: 3 and 1 in a height of 400 without spacing give 300 and 100. The policy across the
      // direction is kept.
      QSizePolicy policy = widget->sizePolicy();
      if (layout->direction() == QBoxLayout::TopToBottom) {
        policy.setVerticalPolicy(QSizePolicy::Ignored);
      } else {
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
      }
      widget->setSizePolicy(policy);
    }
    layout->addWidget(widget, stretch);
  }
}

}  // namespace

QWidget* column(std::vector<std::pair<QWidget*, int>> items, int spacing) {
  auto* owner = new QWidget;
  fill(box(owner, QBoxLayout::TopToBottom, spacing), items);
  return owner;
}

QWidget* row(std::vector<std::pair<QWidget*, int>> items, int spacing) {
  auto* owner = new QWidget;
  fill(box(owner, QBoxLayout::LeftToRight, spacing), items);
  return owner;
}

// The policy too: an ignored size hint would count the widget as empty.
QWidget* wide(QWidget* widget, int width) {
  widget->setFixedWidth(width);
  widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
  return widget;
}

QWidget* high(QWidget* widget, int height) {
  widget->setFixedHeight(height);
  widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  return widget;
}

QWidget* natural(QWidget* widget) {
  // The height is taken from the hint once, at this call, so the content should be complete by
  // then; later changes do not resize the widget.
  widget->setFixedHeight(widget->sizeHint().height());
  widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  return widget;
}

QWidget* label(const QString& text, poster::TextStyle style, Qt::Alignment alignment, int lines) {
  return natural(new PosterLabel(text, style, lines, alignment));
}

// A real widget that paints nothing: unlike a null entry it is spaced like any other item.
QWidget* gap() { return new QWidget; }

QWidget* overlay(QWidget* base, QWidget* over, std::function<QRect(QSize)> place) {
  return new Overlaid(base, over, std::move(place));
}

}  // namespace sheet

}  // namespace zelk
