#pragma once
// The design sheet's primary references: six labelled slots filled from the
// project's reference rows, and the flow that adds a reference to a slot.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QToolButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

struct CharacterReferenceSlot {
  QString label;
  std::optional<QString> imagePath;
  bool operator==(const CharacterReferenceSlot&) const = default;
};

// "Face", "Hair", "Full Body", "Outfit", "Pose", "Expression".
const QStringList& characterReferenceSlotLabels();
// The six slots from the rows in priority order: a row fills the slot of its
// trimmed type (case ignored) when its file is shown in the package; the
// first such row of a type wins.
struct CharacterReferenceRowView {
  QString type;
  QString filePath;
};
std::vector<CharacterReferenceSlot> characterReferenceSlots(const std::vector<CharacterReferenceRowView>& rows,
                                                            const QString& packageRoot);

class ZelkLoadFailure;

class ReferencesCard final : public QWidget {
  Q_OBJECT
 public:
  ReferencesCard(ProviderContainer& providers, QString characterId, QWidget* parent = nullptr);

  const std::vector<CharacterReferenceSlot>& slots() const { return m_slots; }
  // The plus button's flow: slot dialog, file dialog, bind, reload.
  QCoro::Task<void> addReference();

 private:
  static QCoro::Task<void> addIn(QPointer<ReferencesCard> self, ProviderContainer* providers, QString characterId);
  void refresh();
  void reload();
  void draw();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_characterId;
  std::vector<CharacterReferenceSlot> m_slots;
  QToolButton* m_add;
  QWidget* m_tiles;
  // In place of the tiles while the references cannot be read.
  ZelkLoadFailure* m_failure;
  bool m_hadSession = false;
};

// Chooses one of the six slot labels; none when closed otherwise.
QCoro::Task<std::optional<QString>> showReferenceSlotDialog(QWidget* context);

}  // namespace zelk
