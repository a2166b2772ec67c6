#pragma once
// The account poster's two charts: this month's prompt and completion
// tokens as bars, and the open project's storage categories as a donut.
// Each repaints only when what it is given differs from what it shows.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <cstdint>

namespace zelk::account {

class PosterUsageBarsChart final : public QWidget {
  Q_OBJECT

 public:
  explicit PosterUsageBarsChart(QWidget* parent = nullptr);
  void setCounts(std::int64_t prompt, std::int64_t completion);
  // Bar 0 is the prompt bar, 1 the completion bar, in this view's size.
  QRectF barRect(int index) const;
  int paintCount() const { return m_paints; }
  // How often new figures asked for a repaint; a view around the chart may
  // still repaint it with its neighbours.
  int repaintRequests() const { return m_requests; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int64_t m_prompt = 0;
  std::int64_t m_completion = 0;
  int m_paints = 0;
  int m_requests = 0;
};

class PosterDonutChart final : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    double startRadians;
    double sweepRadians;
    QColor color;
  };

  // By position, repeating after five; the legend uses the same.
  static QColor colorAt(qsizetype index);

  explicit PosterDonutChart(QWidget* parent = nullptr);
  void setValues(const QList<double>& values);
  // Clockwise from the top; none when the values sum to 0 or less.
  QList<Segment> segments() const;
  int paintCount() const { return m_paints; }
  int repaintRequests() const { return m_requests; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<double> m_values;
  QStringList m_signature;
  int m_paints = 0;
  int m_requests = 0;
};

}  // namespace zelk::account
