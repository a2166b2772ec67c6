#pragma once
// "Delete this Character?": lists the novels that link the character and
// asks for the one decision the deletion offers. The review is loaded once,
// when the dialog is made; "Delete Character" stays disabled until a
// decision is known (at once when no novel links the character).
#include "features/novel_workspaces/application/workspace_character_deletion_service.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace zelk {

class CharacterDeletionReviewDialog final : public QDialog {
  Q_OBJECT

 public:
  using Loader = std::function<QCoro::Task<CharacterDeletionReview>()>;

  CharacterDeletionReviewDialog(Loader loader, QWidget* parent = nullptr);

  // Set once the dialog was accepted.
  std::optional<CharacterDeletionDecision> decision() const { return m_decision; }

 private:
  static QCoro::Task<void> load(QPointer<CharacterDeletionReviewDialog> self, Loader loader);
  void showFailure();
  void showReview(const CharacterDeletionReview& review);
  void setDecision(std::optional<CharacterDeletionDecision> decision);

  QWidget* m_body = nullptr;
  QVBoxLayout* m_bodyLayout = nullptr;
  QPushButton* m_delete = nullptr;
  std::optional<CharacterDeletionDecision> m_decision;
};

// Opens the dialog over `context`'s window; none when it is cancelled,
// dismissed, or its window goes away.
QCoro::Task<std::optional<CharacterDeletionDecision>> showCharacterDeletionReviewDialog(
    QWidget* context, CharacterDeletionReviewDialog::Loader loader);

}  // namespace zelk
