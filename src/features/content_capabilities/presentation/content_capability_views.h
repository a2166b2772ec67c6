#pragma once
// The parts of the capability matrix screen that decide their own layout or
// look: the search area, the capability grid and one module's card.
#include "design_system/zelk_text_colours.h"
#include "features/content_capabilities/domain/content_capability.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

class QBoxLayout;

namespace zelk {

// The status colours of maturities and states, from the current palette.
QColor maturityColor(ContentModuleMaturity maturity);
QColor maturityColorIn(const ZelkPalette& palette, ContentModuleMaturity maturity);
// A module's maturity badge: the maturity colour's tint and the tone of it
// that reads there.
ZelkTint maturityBadgeTint(const ZelkPalette& palette, ContentModuleMaturity maturity);
QColor stateColor(ContentCapabilityState state);
// The module's own icon; a generic module icon for an unknown id.
QString contentModuleIcon(const QString& id);

// The search field and the maturity filters: side by side (4 to 6 parts of
// the width, aligned at the top) from 760 px, the field above below that.
class ContentCapabilitySearchArea final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowWidth = 760;

  // Takes ownership of both.
  ContentCapabilitySearchArea(QWidget* field, QWidget* filters, QWidget* parent = nullptr);
  bool sideBySide() const { return m_sideBySide; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int width);

  QBoxLayout* m_layout;
  QWidget* m_field;
  QWidget* m_filters;
  bool m_sideBySide = false;
};

// The ten capability cells: three columns from 760 px, two from 480, else
// one; cells (width − (columns − 1) × 12) / columns wide, 12 apart.
class CapabilityGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 12;

  explicit CapabilityGrid(const ContentModuleCapability& module, QWidget* parent = nullptr);

  static int columnsFor(int width) { return width >= 760 ? 3 : width >= 480 ? 2 : 1; }
  QList<QWidget*> cells() const { return m_cells; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int place(int width, bool apply) const;

  QList<QWidget*> m_cells;
};

// A label of at most two lines, the rest cut with an ellipsis, or, while
// `whole`, of as many lines as its text takes.
class TwoLineLabel final : public QLabel {
  Q_OBJECT

 public:
  TwoLineLabel(QString text, QWidget* parent = nullptr);
  const QString& fullText() const { return m_full; }
  void setWhole(bool whole);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString m_full;
  bool m_whole = false;
};

// One module: a card, collapsed at first, whose header expands it to the
// summary, the capability grid and the next-step box.
class CapabilityModuleRow final : public QWidget {
  Q_OBJECT

 public:
  explicit CapabilityModuleRow(const ContentModuleCapability& module, QWidget* parent = nullptr);

  const QString& moduleId() const { return m_id; }
  bool isExpanded() const;
  void setExpanded(bool expanded);
  void toggle() { setExpanded(!isExpanded()); }
  // The header a tap or Enter expands.
  QWidget* header() const { return m_header; }
  // Follows a theme change.
  void restyle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString m_id;
  ContentModuleMaturity m_maturity;
  QWidget* m_header = nullptr;
  QWidget* m_body = nullptr;
  QLabel* m_chevron = nullptr;
  TwoLineLabel* m_description = nullptr;
};

}  // namespace zelk
