#pragma once
// The summary rail's two metric cards: this month's AI usage and how the
// open project's files spread over storage categories, each with a small
// chart that repaints only when what it shows changes.
#include "core/state/async_value.h"
#include "features/account/presentation/dashboard_card.h"
#include "features/connectors/domain/account_operational_metrics.h"

#include <optional>

namespace zelk::account {

using MetricsState = AsyncValue<std::optional<AccountOperationalMetrics>>;

struct OperationalMetricsMessages {
  QString usage;
  QString storage;
  // The figures shown: the current ones or those kept through a reload.
  std::optional<AccountOperationalMetrics> metrics;
};

OperationalMetricsMessages operationalMetricsMessages(const MetricsState& state);
// The indexed total, then one "Category NN%" line per category, largest
// first; equal sizes keep category order.
QString storageMessage(const AccountOperationalMetrics& metrics);
// Prompt tokens over all tokens; 0 without figures or tokens.
double promptShare(const std::optional<AccountOperationalMetrics>& metrics);

// The prompt share as a line rising from the baseline's left end.
class UsageCompositionChart final : public QWidget {
  Q_OBJECT

 public:
  explicit UsageCompositionChart(QWidget* parent = nullptr);
  // Repaints only when the share or the colours change.
  void setInputs(double share, const QColor& fill, const QColor& track);
  int paintCount() const { return m_paints; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_share = 0;
  QColor m_fill;
  QColor m_track;
  QStringList m_signature;
  int m_paints = 0;
};

class StorageDonutChart final : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    double startRadians;
    double sweepRadians;
    QColor color;
  };

  explicit StorageDonutChart(QWidget* parent = nullptr);
  // Repaints only when the values or colours change.
  void setInputs(const QList<double>& values, const QList<QColor>& colors, const QColor& track);
  // Clockwise from the top; colours repeat past the last one.
  QList<Segment> segments() const;
  int paintCount() const { return m_paints; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<double> m_values;
  QList<QColor> m_colors;
  QColor m_track;
  QStringList m_signature;
  int m_paints = 0;
};

class AiUsageMetricsCard final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kTitle = QStringLiteral("AI USAGE THIS MONTH");

  explicit AiUsageMetricsCard(QWidget* parent = nullptr);
  void setData(const std::optional<AccountOperationalMetrics>& metrics, const QString& message);
  QString message() const { return m_message->fullText(); }
  QString description() const { return m_group->accessibleName(); }
  UsageCompositionChart* chart() const { return m_chart; }

 private:
  void refreshChart();

  AccessibleImage* m_group;
  UsageCompositionChart* m_chart;
  AccountLabel* m_message;
  double m_share = 0;
};

class StorageDistributionCard final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kTitle = QStringLiteral("STORAGE DISTRIBUTION");

  explicit StorageDistributionCard(QWidget* parent = nullptr);
  void setData(const std::optional<AccountOperationalMetrics>& metrics, const QString& message);
  QString message() const { return m_message->fullText(); }
  QString description() const { return m_group->accessibleName(); }
  StorageDonutChart* donut() const { return m_donut; }

 private:
  void refreshChart();

  AccessibleImage* m_group;
  StorageDonutChart* m_donut;
  AccountLabel* m_message;
  QList<double> m_values;
};

// Both cards side by side, wrapping when the rail is narrow.
class OperationalMetricsCards final : public QWidget {
  Q_OBJECT

 public:
  explicit OperationalMetricsCards(QWidget* parent = nullptr);
  // Updates the cards in place, so unchanged figures repaint nothing.
  void setState(const MetricsState& state, int cardWidth);
  AiUsageMetricsCard* usageCard() const { return m_usage; }
  StorageDistributionCard* storageCard() const { return m_storage; }

 private:
  AiUsageMetricsCard* m_usage;
  StorageDistributionCard* m_storage;
};

}  // namespace zelk::account
