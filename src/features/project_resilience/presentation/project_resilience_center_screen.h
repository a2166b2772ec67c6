#pragma once
// Draws one view of the resilience centre: the title bar, the heading, the
// message, a progress bar while busy, the lines as cards (three columns from
// 900 wide, else one), "Scan Again" and the view's actions. Holds no state of
// its own; the workspace screen hands it new content.
#include "features/project_resilience/presentation/project_resilience_action.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zelk {

class ZelkAppBar;

// What a line says about the project: a check only for a good state.
enum class ResilienceLineState { good, attention, neutral };

struct ResilienceLine {
  QString text;
  ResilienceLineState state = ResilienceLineState::neutral;
};

class ProjectResilienceCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideMinWidth = 900;

  struct Content {
    QString title;
    std::vector<ResilienceLine> lines;
    // None disables "Scan Again".
    std::function<void()> onScan;
    std::vector<ProjectResilienceAction> actions;
    bool busy = false;
    std::optional<QString> message;
    // A failure or refusal: the message stands in the danger colour.
    bool messageIsFailure = false;

    QStringList lineTexts() const;
  };

  explicit ProjectResilienceCenterScreen(QWidget* parent = nullptr);

  void setContent(Content content);
  const Content& content() const { return m_content; }
  // The card grid's column count for the width it has now.
  int columnCount() const { return m_columns; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeCards();
  void rebuildActions();
  void restyle();

  Content m_content;
  ZelkAppBar* m_appBar;
  QLabel* m_message;
  QProgressBar* m_progress;
  QWidget* m_grid;
  QGridLayout* m_gridLayout;
  std::vector<QWidget*> m_cards;
  QPushButton* m_scan;
  QWidget* m_actionRow;
  std::vector<QPushButton*> m_actionButtons;
  int m_columns = 1;
};

}  // namespace zelk
