#pragma once
// Below the tab strip: the sections "overview", "connected_accounts" and
// "cloud_storage" with their cards, whatever tab is shown. On the wide
// desktop tier with room each section is an anchored row of fixed height;
// otherwise the sections follow one another in a scrolling column (or, when
// the area takes its content's height, a plain column). The placement comes
// from layoutAccountRowCards and planAccountFocusedArea.
#include "features/account/domain/account_center_area_geometry.h"
#include "features/account/presentation/account_provider_panels.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace zelk::account {

struct FocusedAccountAreaInputs {
  AccountCloudSnapshot snapshot;
  AccountCenterGridPlan plan;
  std::optional<AccountCenterFrameLayout> frame;
  bool referenceVisual = false;
  ConnectorAction configure;
  ConnectorAction details;
  std::function<void()> signIn;
  std::function<void()> openAiProviders;
  std::function<void()> editProfile;
  double textScale = 1;
};

class FocusedAccountArea final : public QWidget {
  Q_OBJECT

 public:
  // `bounded` false: the area is as high as its content (inside a scroll).
  FocusedAccountArea(FocusedAccountAreaInputs inputs, bool bounded, QWidget* parent = nullptr);

  const AccountFocusedAreaPlan& plan() const { return m_plan; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return !m_bounded; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Section;
  void rebuild();
  void place();
  QWidget* buildCard(int section, int index, bool scroll);
  // The column height at `width` in the scrolling form.
  int columnHeight(int width) const;
  int columnsThatFit(int section, int width) const;

  FocusedAccountAreaInputs m_inputs;
  bool m_bounded;
  AccountFocusedAreaPlan m_plan;
  QString m_builtKey;
  QScrollArea* m_scroll;
  QWidget* m_content = nullptr;
  QList<QList<QWidget*>> m_cards;
  QList<QWidget*> m_anchors;
};

}  // namespace zelk::account
