#pragma once
// The workspace header's Delete for a character: the deletion review over
// the window, then the deletion with the decision taken there. A failure
// is a notice of the window's NoticeHost.
#include <QString>

class QWidget;

namespace zelk {

class ProviderContainer;

void deleteCharacterWithReview(QWidget* context, ProviderContainer& providers, const QString& projectId,
                               const QString& characterId);

}  // namespace zelk
