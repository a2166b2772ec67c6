#pragma once
// The common body of the inspectors: properties, tags, notes, prompt,
// continuity locks, linked-asset counts and version history as titled
// sections in a fixed order. Empty sections are left out, the rest are
// separated by dividers, and the whole column is fitted into the pane.
#include <QStringList>
#include <QWidget>

#include <vector>

namespace zelk {

class InspectorFit;

struct InspectorProperty {
  QString label;
  QString value;
  bool operator==(const InspectorProperty& other) const = default;
};

struct InspectorLockState {
  QString label;
  bool locked = false;
  bool operator==(const InspectorLockState& other) const = default;
};

struct InspectorAssetCount {
  QString label;
  // A number written out, or "—" when there is no count (then hidden).
  QString count;
  QString icon;
  bool operator==(const InspectorAssetCount& other) const = default;
};

struct ReferenceInspectorContent {
  std::vector<InspectorProperty> properties;
  QStringList tags;
  QString notes;
  QString prompt;
  std::vector<InspectorLockState> locks;
  std::vector<InspectorAssetCount> counts;
  QStringList versions;
};

class ReferenceInspectorPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit ReferenceInspectorPanel(ReferenceInspectorContent content, QWidget* parent = nullptr);

  // The captions of the sections shown, in order.
  const QStringList& sectionCaptions() const { return m_captions; }
  // The properties shown: those whose value is not blank, untrimmed.
  const std::vector<InspectorProperty>& visibleProperties() const { return m_properties; }
  const std::vector<InspectorAssetCount>& visibleCounts() const { return m_counts; }
  InspectorFit* fit() const { return m_fit; }

 private:
  QStringList m_captions;
  std::vector<InspectorProperty> m_properties;
  std::vector<InspectorAssetCount> m_counts;
  InspectorFit* m_fit;
};

}  // namespace zelk
