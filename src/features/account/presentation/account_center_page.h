#pragma once
// The account centre's page column (header, breadcrumb, tab strip and the
// focused account area), its summary column, the tab strip item and the
// account search dialog.
#include "features/account/domain/account_center_information_architecture.h"
#include "features/account/presentation/account_focused_area.h"
#include "features/account/presentation/operational_metrics_cards.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
class QVariantAnimation;

namespace zelk {
class Announcer;
}

namespace zelk::account {

// One tab of the strip: 40 high, underlined when selected, a focus ring that
// fades in over 120 ms (at once when animations are off). Selected at first
// or on gaining focus, it scrolls itself to the middle of its strip.
class CenterTab final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kFocusRingMilliseconds = 120;

  CenterTab(const AccountCenterTab& tab, bool selected, bool animate, QWidget* parent = nullptr);
  bool isSelectedTab() const { return m_selected; }
  // 0 … 1: how far the focus ring is drawn.
  double focusRingOpacity() const { return m_ring; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void setFocused(bool focused);
  void revealInStrip();

  bool m_selected;
  bool m_animate;
  bool m_focused = false;
  bool m_revealedOnce = false;
  double m_ring = 0;
  QVariantAnimation* m_animation = nullptr;
};

// Window-modal; announces its result count when it first shows and after
// every change of the query. Choosing a row closes it, then runs `select`.
class AccountCenterSearchDialog final : public QDialog {
  Q_OBJECT

 public:
  AccountCenterSearchDialog(std::function<void(const AccountCenterTab&)> select, Announcer* announcer,
                            QWidget* parent = nullptr);
  QLineEdit* field() const { return m_field; }
  QStringList shownRows() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  std::function<void(const AccountCenterTab&)> m_select;
  Announcer* m_announcer;
  QLineEdit* m_field;
  QWidget* m_results;
  QWidget* m_empty;
  bool m_announcedOpening = false;
};

struct PageColumnInputs {
  FocusedAccountAreaInputs area;
  AccountCenterTab current;
  bool referenceVisual = false;
  bool shrinkWrap = false;
  bool animate = true;
  std::function<void(const AccountCenterTab&)> selectTab;
  std::function<void()> openSearch;
};

QWidget* accountPageColumn(const PageColumnInputs& inputs);

struct SummaryColumnInputs {
  AccountCloudSnapshot snapshot;
  AccountCenterGridPlan plan;
  MetricsState metrics;
  bool shrinkWrap = false;
  double width = 0;
  std::function<void()> openAiProviders;
  std::function<void()> openProjectBackups;
};

// "ACCOUNT SUMMARY" and the cards, `width` wide; without shrinkWrap the
// cards scroll inside the column.
QWidget* accountSummaryColumn(const SummaryColumnInputs& inputs);
// The metrics cards of a summary column, to update them in place.
OperationalMetricsCards* summaryMetricsCards(QWidget* column);
// Gives a built summary column a new width and figures without making it again.
void updateSummaryColumn(QWidget* column, const AccountCenterGridPlan& plan, double width, const MetricsState& metrics);

}  // namespace zelk::account
