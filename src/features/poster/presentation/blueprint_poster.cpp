#include "features/poster/presentation/blueprint_poster.h"

#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

constexpr int kEventStrip = 56;
constexpr double kTierGap = 12;
constexpr int kTierLink = 22;
const QString kEmDash = QStringLiteral("\u2014");

QString fieldOf(const PosterDocument& document, const QString& key) { return document.field(key).value_or(QString()); }

std::optional<QString> imageOf(const PosterDocument& document, const QString& slot) { return document.image(slot); }

QVBoxLayout* column(QWidget* owner, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QHBoxLayout* row(QWidget* owner, int spacing = 0) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A child that takes an equal share of its row or column.
QWidget* shared(QWidget* widget) {
  widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  return widget;
}

QWidget* spacer() { return shared(new QWidget); }

// A thin line in the middle of its box.
class Rule final : public QWidget {
 public:
  Rule(Qt::Orientation orientation, double thickness, QColor colour, int extent)
      : m_orientation(orientation), m_thickness(thickness), m_colour(colour) {
    if (orientation == Qt::Horizontal) {
      setFixedHeight(extent);
    } else {
      setFixedWidth(extent);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(m_colour, m_thickness));
    if (m_orientation == Qt::Horizontal) {
      painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    } else {
      painter.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    }
  }

 private:
  Qt::Orientation m_orientation;
  double m_thickness;
  QColor m_colour;
};

// An axis piece: a line through a ring or dot in the middle.
class AxisPiece final : public QWidget {
 public:
  AxisPiece(double lineWidth, double diameter, QColor fill) : m_line(lineWidth), m_diameter(diameter), m_fill(fill) {
    setFixedHeight(static_cast<int>(std::ceil(diameter + 2)));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(width() / 2.0, height() / 2.0);
    painter.setPen(QPen(poster::kAccent, m_line));
    painter.drawLine(QPointF(0, centre.y()), QPointF(width(), centre.y()));
    painter.setPen(QPen(poster::kAccent, 2));
    painter.setBrush(m_fill);
    const double r = (m_diameter - 2) / 2;
    painter.drawEllipse(centre, r, r);
  }

 private:
  double m_line;
  double m_diameter;
  QColor m_fill;
};

// The outline mark of an event kind, drawn in the accent colour.
void paintEventMark(QPainter& painter, const QRectF& box, int kind) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(poster::kAccent, std::max(1.2, box.width() / 11)));
  painter.setBrush(Qt::NoBrush);
  const QRectF inner = box.adjusted(box.width() * 0.14, box.height() * 0.14, -box.width() * 0.14, -box.height() * 0.14);
  const QPointF c = inner.center();
  QPainterPath path;
  switch (kind) {
    case 1:  // diamond
      path.moveTo(c.x(), inner.top());
      path.lineTo(inner.right(), c.y());
      path.lineTo(c.x(), inner.bottom());
      path.lineTo(inner.left(), c.y());
      path.closeSubpath();
      break;
    case 2:  // triangle
      path.moveTo(c.x(), inner.top());
      path.lineTo(inner.right(), inner.bottom());
      path.lineTo(inner.left(), inner.bottom());
      path.closeSubpath();
      break;
    case 3: {  // star
      const double outer = inner.width() / 2;
      const double innerRadius = outer * 0.45;
      for (int point = 0; point < 10; ++point) {
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const double radius = point % 2 == 0 ? outer : innerRadius;
        const QPointF at(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (point == 0) {
          path.moveTo(at);
        } else {
          path.lineTo(at);
        }
      }
      path.closeSubpath();
      break;
    }
    default:
      path.addEllipse(inner);
  }
  painter.drawPath(path);
  painter.restore();
}

class EventMark final : public QWidget {
 public:
  explicit EventMark(int size) { setFixedSize(size, size); }
  void setKind(int kind) {
    m_kind = kind;
    update();
  }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintEventMark(painter, rect(), m_kind);
  }
  // The press is accepted so that the release comes here, also through the
  // canvas's graphics proxy.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
  }

 private:
  int m_kind = 0;
};

// A cell that reacts to a click (choice options, scale cells).
class TapCell final : public PosterCell {
 public:
  explicit TapCell(double radius = 0) : PosterCell(nullptr, radius) { setCursor(Qt::PointingHandCursor); }
  std::function<void()> onTap;

 protected:
  // The press is accepted so that the release comes here, also through the
  // canvas's graphics proxy.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
  }
};

void setSelected(QWidget* widget, bool selected) {
  widget->setProperty("selected", selected);
  widget->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

// Lays the tiers of a hierarchy out for the width it is given.
class HierarchyView final : public QWidget {
 public:
  HierarchyView(std::vector<std::vector<PosterImageSlot*>> tiers) : m_tiers(std::move(tiers)) {
    for (const auto& tier : m_tiers) {
      for (PosterImageSlot* slot : tier) slot->setParent(this);
    }
    for (std::size_t i = 1; i < m_tiers.size(); ++i) m_links.push_back(new LinkView(this));
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    std::size_t widest = 1;
    for (const auto& tier : m_tiers) widest = std::max(widest, tier.size());
    const double m = static_cast<double>(widest);
    const double w = width();
    const double c = (w - (m - 1) * kTierGap) / m;
    const int count = static_cast<int>(m_tiers.size());
    if (count == 0) return;
    const double rowHeight = (height() - (count - 1) * kTierLink) / static_cast<double>(count);
    double y = 0;
    for (int t = 0; t < count; ++t) {
      const auto& tier = m_tiers[t];
      const double k = static_cast<double>(tier.size());
      const double total = k * c + (k - 1) * kTierGap;
      double x = (w - total) / 2;
      for (PosterImageSlot* slot : tier) {
        slot->setGeometry(QRectF(x, y, c, rowHeight).toRect());
        x += c + kTierGap;
      }
      y += rowHeight;
      if (t + 1 < count) {
        m_links[t]->setLink(static_cast<int>(m_tiers[t + 1].size()), c);
        m_links[t]->setGeometry(0, static_cast<int>(std::lround(y)), width(), kTierLink);
        y += kTierLink;
      }
    }
  }

 private:
  class LinkView final : public QWidget {
   public:
    using QWidget::QWidget;
    void setLink(int k, double c) {
      if (k == m_k && c == m_c) return;
      m_k = k;
      m_c = c;
      update();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(poster::kMuted, 1.2));
      for (const QLineF& line : posterTierLinkLines(m_k, m_c, size())) painter.drawLine(line);
    }

   private:
    int m_k = 0;
    double m_c = 0;
  };

  std::vector<std::vector<PosterImageSlot*>> m_tiers;
  std::vector<LinkView*> m_links;
};

// Keeps a child at an aspect ratio (width over height) of the height given.
class AspectBox final : public QWidget {
 public:
  AspectBox(QWidget* child, double aspect) : m_child(child), m_aspect(aspect) {
    child->setParent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int wanted = static_cast<int>(std::lround(height() * m_aspect));
    if (width() != wanted) setFixedWidth(wanted);
    m_child->setGeometry(rect());
  }

 private:
  QWidget* m_child;
  double m_aspect;
};

}  // namespace

std::vector<QLineF> posterTierLinkLines(int k, double c, QSizeF box) {
  const double w = box.width();
  const double h = box.height();
  std::vector<QLineF> lines{QLineF(w / 2, 0, w / 2, h / 2)};
  if (k <= 0) return lines;
  const double x0 = w / 2 - (k * c + (k - 1) * kTierGap) / 2 + c / 2;
  const double step = c + kTierGap;
  if (k > 1) lines.emplace_back(x0, h / 2, x0 + (k - 1) * step, h / 2);
  for (int i = 0; i < k; ++i) lines.emplace_back(x0 + i * step, h / 2, x0 + i * step, h);
  return lines;
}

struct BlockBuilder {
  BlueprintPoster& poster;

  const PosterDocument& document() const { return poster.m_document; }

  PosterText* text(const QString& key, const QString& hint, PosterText::Look look) {
    BlueprintPoster* owner = &poster;
    auto* view = new PosterText(fieldOf(document(), key), hint, look, [owner, key](const QString& typed) {
      if (owner->m_field) owner->m_field(key, typed);
    });
    view->setObjectName(QStringLiteral("poster-text-") + key);
    poster.m_refreshers.push_back([view, key](const PosterDocument& next) { view->setValue(fieldOf(next, key)); });
    return view;
  }

  PosterImageSlot* slot(const QString& id, const QString& label) {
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

  void set(const QString& key, const QString& value) {
    if (poster.m_field) poster.m_field(key, value);
  }

  QWidget* operator()(const PosterCustomBlock& block) { return block.make ? block.make() : new QWidget; }

  QWidget* operator()(const PosterLegendBlock&) {
    auto* box = new QWidget;
    auto* rows = column(box, 8);
    const auto& kinds = posterEventKinds();
    for (std::size_t index = 0; index < kinds.size(); ++index) {
      auto* cell = new PosterCell;
      auto* line = row(cell);
      line->addSpacing(14);
      auto* mark = new EventMark(22);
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

  QWidget* operator()(const PosterEventsBlock& block) {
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
      pieces->addWidget(new AxisPiece(1.5, 12, poster::kCanvas));
      if (odd) pieces->addWidget(date, 1);
      if (!odd) pieces->addSpacing(17);
      stripRow->addWidget(shared(axis), 1);
    }
    bands->addWidget(shared(upper), 1);
    bands->addWidget(strip);
    bands->addWidget(shared(lower), 1);
    return box;
  }

  QWidget* eventCard(const QString& prefix, int n) {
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
    auto* mark = new EventMark(16);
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

  QWidget* operator()(const PosterSectionsBlock& block) {
    auto* box = new QWidget;
    auto* sections = column(box);
    for (int n = 1; n <= block.headings.size(); ++n) {
      const QString heading = block.headings[n - 1];
      if (n > 1) sections->addSpacing(10);
      if (!heading.isEmpty()) {
        sections->addWidget(new PosterLabel(heading.toUpper(), poster::labelStyle()));
        sections->addSpacing(4);
      }
      const QString hint = heading.isEmpty() ? QStringLiteral("What it is, in a few lines.")
                                             : QStringLiteral("Write the ") + heading.toLower() + QLatin1Char('.');
      sections->addWidget(shared(text(posterKey(block.prefix, n), hint, {.style = poster::bodyStyle(), .maxLines = 4})),
                          1);
    }
    return box;
  }

  QWidget* operator()(const PosterListBlock& block) {
    auto* box = new QWidget;
    auto* lines = column(box);
    for (int n = 1; n <= block.count; ++n) {
      auto* line = new QWidget;
      auto* parts = row(line);
      auto* number = new PosterLabel(QStringLiteral("[%1]").arg(n, 2, 10, QLatin1Char('0')),
                                     poster::bodyStyle().withColor(poster::kMuted));
      number->setFixedWidth(44);
      number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
      parts->addWidget(number);
      parts->addWidget(shared(text(posterKey(block.prefix, n), kEmDash, {.style = poster::smallStyle()})), 1);
      lines->addWidget(shared(line), 1);
    }
    return box;
  }

  QWidget* operator()(const PosterChoiceBlock& block) {
    auto* box = new QWidget;
    auto* options = row(box, 10);
    for (const QString& option : block.options) {
      auto* cell = new TapCell;
      cell->setObjectName(QStringLiteral("poster-choice-") + block.fieldKey + QLatin1Char('-') + option);
      cell->setAccessibleName(option);
      cell->setFixedHeight(34);
      cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      auto* inner = column(cell);
      inner->addWidget(new PosterLabel(option.toUpper(), poster::labelStyle().withColor(poster::kText).withSpacing(2.0),
                                       1, Qt::AlignHCenter),
                       0, Qt::AlignVCenter);
      BlueprintPoster* owner = &poster;
      const QString key = block.fieldKey;
      cell->onTap = [owner, key, option] {
        if (owner->m_field) owner->m_field(key, option);
      };
      const auto show = [cell, key, option](const PosterDocument& next) {
        const bool selected = fieldOf(next, key) == option;
        setSelected(cell, selected);
        cell->setFill(selected ? poster::kStrongFill : poster::kCellFill);
        cell->setBorder(selected ? poster::kAccent : poster::kBorder);
      };
      show(document());
      poster.m_refreshers.push_back(show);
      options->addWidget(cell, 1, Qt::AlignVCenter);
    }
    return box;
  }

  QWidget* operator()(const PosterMembersBlock& block) {
    auto* box = new QWidget;
    QBoxLayout* cards = block.stacked ? static_cast<QBoxLayout*>(column(box, 8)) : row(box, 12);
    for (int n = 1; n <= block.count; ++n) {
      auto* card = new PosterCell;
      auto* parts = row(card);
      parts->setContentsMargins(8, 8, 8, 8);
      parts->addWidget(new AspectBox(slot(posterKey(block.prefix, n), block.imageLabel), block.stacked ? 1.6 : 1.0));
      parts->addWidget(new Rule(Qt::Vertical, 1, poster::kBorder, 20));
      auto* name = text(posterKey(block.prefix, n, QStringLiteral("name")),
                        block.cardLabel + QLatin1Char(' ') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                        {.style = poster::titleStyle().withSize(16), .upperCase = true});
      auto* notes = text(posterKey(block.prefix, n, QStringLiteral("notes")), block.notesHint,
                         {.style = poster::smallStyle(), .maxLines = block.stacked ? 2 : 3});
      if (block.stacked) {
        name->setFixedWidth(180);
        parts->addWidget(name);
        parts->addWidget(new Rule(Qt::Vertical, 1, poster::kBorder, 20));
        parts->addWidget(shared(notes), 1);
      } else {
        auto* texts = new QWidget;
        auto* lines = column(texts);
        name->setFixedHeight(static_cast<int>(std::ceil(poster::titleStyle().withSize(16).lineSpacing())));
        lines->addWidget(name);
        lines->addSpacing(6);
        lines->addWidget(shared(notes), 1);
        parts->addWidget(shared(texts), 1);
      }
      cards->addWidget(shared(card), 1);
    }
    return box;
  }

  QWidget* operator()(const PosterHierarchyBlock& block) {
    std::vector<std::vector<PosterImageSlot*>> tiers;
    int n = 0;
    for (const QStringList& labels : block.tiers) {
      std::vector<PosterImageSlot*> tier;
      for (const QString& label : labels) tier.push_back(slot(posterKey(block.prefix, ++n), label));
      tiers.push_back(std::move(tier));
    }
    return new HierarchyView(std::move(tiers));
  }

  QWidget* operator()(const PosterChipsBlock& block) {
    auto* box = new QWidget;
    auto* rows = column(box, 10);
    const int columns = std::max(1, block.columns);
    const int rowCount = (block.count + columns - 1) / columns;
    int n = 0;
    for (int r = 0; r < rowCount; ++r) {
      auto* line = new QWidget;
      auto* cells = row(line, 10);
      for (int c = 0; c < columns; ++c) {
        if (++n > block.count) {
          cells->addWidget(spacer(), 1);
          continue;
        }
        auto* chip = new PosterCell(nullptr, 3);
        chip->setObjectName(QStringLiteral("poster-chip-") + posterKey(block.prefix, n));
        auto* inner = row(chip);
        inner->setContentsMargins(8, 0, 8, 0);
        inner->addWidget(shared(text(posterKey(block.prefix, n), QStringLiteral("Keyword"),
                                     {.style = poster::smallStyle().withSize(12).withColor(poster::kText),
                                      .alignment = Qt::AlignHCenter,
                                      .upperCase = true})));
        cells->addWidget(shared(chip), 1);
      }
      rows->addWidget(shared(line), 1);
    }
    return box;
  }

  QWidget* operator()(const PosterTimelineBlock& block) {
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
      parts->addWidget(new AxisPiece(1.2, 16, poster::kStrongFill));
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

  QWidget* operator()(const PosterScaleBlock& block) {
    auto* box = new QWidget;
    auto* rows = column(box);
    rows->addStretch(1);
    for (int n = 1; n <= static_cast<int>(block.scales.size()); ++n) {
      const auto& [low, high] = block.scales[n - 1];
      const QString key = posterKey(block.prefix, n);
      auto* line = new QWidget;
      auto* cells = row(line);
      auto* lowLabel = new PosterLabel(low.toUpper(), poster::smallStyle());
      lowLabel->setFixedWidth(96);
      cells->addWidget(lowLabel);
      std::vector<TapCell*> marks;
      for (int b = 1; b <= 7; ++b) {
        auto* holder = new QWidget;
        auto* margin = row(holder);
        margin->setContentsMargins(1, 0, 1, 0);
        auto* cell = new TapCell;
        cell->setObjectName(QStringLiteral("poster-scale-") + key + QLatin1Char('-') + QString::number(b));
        cell->setAccessibleName(low + QStringLiteral(" to ") + high + QStringLiteral(": ") + QString::number(b) +
                                QStringLiteral(" of 7"));
        cell->setFixedHeight(14);
        BlueprintPoster* owner = &poster;
        cell->onTap = [owner, key, b] {
          if (owner->m_field) owner->m_field(key, QString::number(b));
        };
        margin->addWidget(cell);
        marks.push_back(cell);
        cells->addWidget(shared(holder), 1);
      }
      auto* highLabel = new PosterLabel(high.toUpper(), poster::smallStyle(), 1, Qt::AlignRight);
      highLabel->setFixedWidth(96);
      cells->addWidget(highLabel);
      const auto show = [marks, key](const PosterDocument& next) {
        const int value = posterScaleValue(fieldOf(next, key));
        for (int b = 1; b <= static_cast<int>(marks.size()); ++b) {
          setSelected(marks[b - 1], b <= value);
          marks[b - 1]->setFill(b <= value ? poster::kAccent : poster::kCellFill);
        }
      };
      show(document());
      poster.m_refreshers.push_back(show);
      line->setFixedHeight(16);
      rows->addWidget(line);
      rows->addStretch(1);
    }
    return box;
  }

  QWidget* operator()(const PosterNotesBlock& block) {
    return text(block.fieldKey, block.hint,
                {.style = poster::bodyStyle(), .maxLines = block.maxLines, .alignment = Qt::AlignLeft});
  }

  QWidget* operator()(const PosterPaletteBlock& block) {
    auto* box = new QWidget;
    auto* rows = column(box, 6);
    for (int n = 1; n <= block.defaultLabels.size(); ++n) {
      const QString labelKey = posterKey(block.prefix, n, QStringLiteral("label"));
      const QString hexKey = posterKey(block.prefix, n, QStringLiteral("hex"));
      const QString fallback = block.defaultLabels[n - 1];
      const auto labelOf = [labelKey, fallback](const PosterDocument& next) {
        const QString label = fieldOf(next, labelKey);
        return label.isEmpty() ? fallback : label;
      };
      BlueprintPoster* owner = &poster;
      auto* swatch = new PosterSwatch(
          labelOf(document()), fieldOf(document(), hexKey),
          [owner, labelKey](const QString& typed) {
            if (owner->m_field) owner->m_field(labelKey, typed);
          },
          [owner, hexKey](const QString& typed) {
            if (owner->m_field) owner->m_field(hexKey, typed);
          });
      swatch->setObjectName(QStringLiteral("poster-swatch-") + posterKey(block.prefix, n));
      poster.m_refreshers.push_back([swatch, labelOf, hexKey](const PosterDocument& next) {
        swatch->setValues(labelOf(next), fieldOf(next, hexKey));
      });
      rows->addWidget(shared(swatch), 1);
    }
    return box;
  }

  QWidget* operator()(const PosterSlotsBlock& block) {
    auto* box = new QWidget;
    auto* rows = column(box, 8);
    const int count = static_cast<int>(block.labels.size());
    const auto [rowCount, columns] = posterSlotGrid(count, block.columns);
    int n = 0;
    for (int r = 0; r < rowCount; ++r) {
      auto* line = new QWidget;
      auto* cells = row(line, 8);
      for (int c = 0; c < columns; ++c) {
        if (++n > count) {
          cells->addWidget(spacer(), 1);
          continue;
        }
        const QString label = block.labels[n - 1];
        auto* cell = new QWidget;
        auto* parts = column(cell);
        if (block.showLabels) {
          parts->addWidget(new PosterLabel(label.toUpper(), poster::labelStyle().withSize(11), 1, Qt::AlignHCenter));
          parts->addSpacing(4);
        }
        parts->addWidget(shared(slot(posterKey(block.prefix, n), label)), 1);
        if (block.showNotes) {
          parts->addSpacing(4);
          auto* caption = text(posterKey(block.prefix, n, QStringLiteral("caption")), QStringLiteral("Note"),
                               {.style = poster::smallStyle(), .alignment = Qt::AlignHCenter});
          caption->setFixedHeight(static_cast<int>(std::ceil(poster::smallStyle().lineSpacing())) + 2);
          parts->addWidget(caption);
        }
        cells->addWidget(shared(cell), 1);
      }
      rows->addWidget(shared(line), 1);
    }
    return box;
  }

  QWidget* operator()(const PosterIdentityBlock& block) {
    const bool twoLines = block.titleLines >= 2;
    const poster::TextStyle titleStyle = twoLines ? poster::titleStyle().withSize(28).withLineHeight(1.1)
                                                  : poster::titleStyle().withSize(34);
    auto* title = new PosterLabel(poster.m_title.toUpper(), titleStyle.withWeight(300).withSpacing(2.0),
                                  twoLines ? 2 : 1);
    title->setObjectName(QStringLiteral("poster-title"));
    auto* subtitle = text(block.subtitleKey, block.subtitleHint,
                          {.style = poster::smallStyle().withSize(13).withSpacing(5.0), .upperCase = true});
    subtitle->setFixedHeight(static_cast<int>(std::ceil(poster::smallStyle().withSize(13).lineSpacing())) + 4);
    auto* facts = new QWidget;
    auto* factRows = column(facts);
    for (const PosterFact& fact : block.facts) {
      auto* line = new QWidget;
      auto* parts = row(line);
      parts->setContentsMargins(0, block.split ? 0 : 3, 0, block.split ? 0 : 3);
      auto* label = new PosterLabel(fact.label, poster::labelStyle());
      label->setFixedWidth(block.split ? 150 : 110);
      parts->addWidget(label);
      parts->addWidget(shared(text(fact.fieldKey, kEmDash, {.style = poster::bodyStyle()})), 1);
      line->setFixedHeight(static_cast<int>(std::ceil(poster::bodyStyle().lineSpacing())) + (block.split ? 0 : 6));
      factRows->addWidget(line);
    }

    auto* body = new QWidget;
    if (block.split) {
      auto* parts = row(body);
      auto* left = new QWidget;
      auto* leftColumn = column(left);
      leftColumn->addStretch(1);
      leftColumn->addWidget(title);
      leftColumn->addWidget(subtitle);
      leftColumn->addStretch(1);
      parts->addWidget(shared(left), 5);
      parts->addWidget(new Rule(Qt::Vertical, 1, poster::kBorder, 28));
      auto* right = new QWidget;
      auto* rightColumn = column(right);
      rightColumn->addStretch(1);
      rightColumn->addWidget(facts);
      rightColumn->addStretch(1);
      parts->addWidget(shared(right), 4);
    } else {
      auto* parts = column(body);
      parts->addWidget(title);
      parts->addWidget(subtitle);
      parts->addSpacing(10);
      parts->addWidget(new Rule(Qt::Horizontal, 1, poster::kBorder, 1));
      parts->addSpacing(8);
      parts->addWidget(facts);
      parts->addStretch(1);
    }
    if (!block.emblemSlot) return body;
    auto* withEmblem = new QWidget;
    auto* parts = row(withEmblem);
    parts->addWidget(shared(body), 1);
    parts->addSpacing(12);
    auto* emblem = slot(*block.emblemSlot, QStringLiteral("Emblem"));
    emblem->setFixedWidth(96);
    parts->addWidget(emblem);
    return withEmblem;
  }
};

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
  for (const PosterBlueprintPanel& panel : blueprint.panels) {
    stack->place(new PosterPanel(panel.title, buildBlock(panel.block)), panel.rect);
  }
  m_canvas = new PosterCanvas(stack, bounded, this);
  auto* layout = column(this);
  layout->addWidget(m_canvas);
}

PosterStack* BlueprintPoster::stack() const { return m_canvas->stack(); }

QWidget* BlueprintPoster::buildBlock(const PosterBlock& block) {
  BlockBuilder builder{*this};
  return std::visit([&builder](const auto& kind) -> QWidget* { return builder(kind); }, block);
}

void BlueprintPoster::setDocument(const PosterDocument& document) {
  if (document == m_document) return;
  m_document = document;
  for (const auto& refresh : m_refreshers) refresh(m_document);
}

}  // namespace zelk
