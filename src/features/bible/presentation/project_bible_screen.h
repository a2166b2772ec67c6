#pragma once
// "/bible": the open project's bible on one scrolling page. The header, the
// section selector, the overview figures and the canon cards are fixed;
// the factions, the character relationship map and the era card read the
// open project when first shown, after a change of project and after their
// own changes. A load that finishes for a project no longer open is
// dropped.
#include "features/bible/domain/bible_models.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QComboBox;
class QGridLayout;
class QStackedWidget;
class QBoxLayout;

namespace zelk {

class ProjectDatabase;
class ProviderContainer;

class ProjectBibleScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCompactBelow = 760;
  static const QStringList& sectionLabels();

  // How the factions section reads the list; tests slow it down.
  using FactionLoader = std::function<QCoro::Task<std::vector<FactionModel>>(ProjectDatabase&, QString)>;
  struct Navigation {
    std::function<bool()> canGoBack;
    std::function<void()> goBack;
  };

  explicit ProjectBibleScreen(ProviderContainer& providers, Navigation navigation = {},
                              FactionLoader factionLoader = {}, QWidget* parent = nullptr);

  bool isCompact() const { return m_compact; }
  int selectedSection() const { return m_selected; }
  void selectSection(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyWidth(int width);
  void syncSelector();

  int m_selected = 0;
  bool m_compact = false;
  bool m_laidOut = false;
  QStackedWidget* m_selector = nullptr;
  QComboBox* m_dropdown = nullptr;
  std::vector<QWidget*> m_chips;
  QGridLayout* m_overview = nullptr;
  std::vector<QWidget*> m_metrics;
  QBoxLayout* m_headerRow = nullptr;
  QBoxLayout* m_cards = nullptr;
  QWidget* m_page = nullptr;
  std::vector<std::function<void()>> m_windowWidthWatchers;
};

}  // namespace zelk
