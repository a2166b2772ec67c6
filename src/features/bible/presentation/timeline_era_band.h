#pragma once
// The strip of all eras at the head of the era poster: one card per era in
// era order, 12 units apart, scrolling sideways when they do not fit. A card
// shows the era's name and its dates; the shown era's card is highlighted.
// Tapping any card, the shown one too, calls back with that era's id. Cards
// are keyed "timeline-era-band-<era id>".
#include "features/bible/domain/bible_models.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace zelk {

class TimelineEraBand final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 12;
  static constexpr double kMinCard = 220;
  static constexpr double kMaxCard = 320;

  TimelineEraBand(std::vector<TimelineEraModel> eras, QString selectedId, std::function<void(QString)> onEra,
                  QWidget* parent = nullptr);

  // The width of each card for `count` eras in `available` width.
  static double cardWidth(int count, double available);
  // The dates of a card: "<start> – <end>" of the trimmed labels, or
  // "No dates yet" when both are blank.
  static QString range(const TimelineEraModel& era);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutCards();

  QScrollArea* m_scroll;
  QWidget* m_strip;
  std::vector<QAbstractButton*> m_cards;
};

// One card of the band.
class TimelineEraCard final : public QAbstractButton {
  Q_OBJECT

 public:
  TimelineEraCard(const TimelineEraModel& era, bool selected, QWidget* parent = nullptr);
  bool isSelectedEra() const { return m_selected; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString m_name;
  QString m_range;
  bool m_selected;
  bool m_hovered = false;
};

}  // namespace zelk
