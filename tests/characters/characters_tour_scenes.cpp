// The character deletion review over a plain window, listing two linked
// novels before the option is chosen.
#include "core/async/launch.h"
#include "features/character/presentation/character_deletion_review_dialog.h"
#include "support/tour/tour_scenes.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace zelk::testing {
namespace {

struct CharactersTour : TourFixture {};

QCoro::Task<CharacterDeletionReview> twoLinkedNovels() {
  co_return CharacterDeletionReview{{QStringLiteral("kabut-di-lembah"), QStringLiteral("the-salt-roads")}};
}

QCoro::Task<void> askForDeletion(QPointer<QWidget> context) {
  const CharacterDeletionReviewDialog::Loader loader = twoLinkedNovels;
  co_await showCharacterDeletionReviewDialog(context.data(), loader);
}

std::vector<TourScene> characterScenes(CharactersTour&) {
  return {
      {"character-deletion-review",
       [] {
         auto* frame = new QWidget;
         frame->setFixedSize(900, 600);
         async::launch(askForDeletion(QPointer<QWidget>(frame)));
         return frame;
       },
       [](QWidget* root) {
         auto* dialog = root->findChild<CharacterDeletionReviewDialog*>();
         return dialog != nullptr && dialog->isVisible() &&
                dialog->findChildren<QLabel*>(QStringLiteral("character-deletion-linked-novel")).size() == 2;
       }},
  };
}

const TourScenes<CharactersTour> kCharacters("characters", characterScenes);

}  // namespace
}  // namespace zelk::testing
