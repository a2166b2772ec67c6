#pragma once
// The overview's timeline: the first six eras side by side, each a ring on a
// line above its name in upper case; a hint when there are none.
#include <QStringList>
#include <QWidget>

namespace zelk {

class OverviewEraLine final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxEras = 6;
  static constexpr int kRingSize = 14;
  static inline const QString kEmptyText = QStringLiteral("No eras yet. Add them on the Timeline board.");

  explicit OverviewEraLine(const QStringList& eras, QWidget* parent = nullptr);

  // The names drawn, in upper case.
  const QStringList& shownNames() const { return m_names; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList m_names;
};

}  // namespace zelk
