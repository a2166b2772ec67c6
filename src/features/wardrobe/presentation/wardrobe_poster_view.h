#pragma once
// The "Sheet" section of a wardrobe item: its design sheet over the asset's
// poster document and the loaded item (none while loading or missing).
// Document edits go through the poster actions; core edits are trimmed, a
// blank name refused, and written straight to the wardrobe row.
#include "core/time/date_time.h"
#include "features/wardrobe/domain/wardrobe_model.h"
#include "features/wardrobe/presentation/wardrobe_poster.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zelk {

class PosterActions;
class ProjectDatabase;
class ProviderContainer;
class ProviderWatcher;
class WardrobePoster;

class WardrobePosterView final : public QWidget {
  Q_OBJECT

 public:
  WardrobePosterView(ProviderContainer& providers, QString assetId, std::optional<WardrobeModel> wardrobe,
                   QWidget* parent = nullptr);
  ~WardrobePosterView() override;

  void setWardrobe(std::optional<WardrobeModel> wardrobe);
  WardrobePoster* poster() const { return m_poster; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  std::optional<WardrobeModel> m_wardrobe;
  std::shared_ptr<PosterActions> m_actions;
  WardrobePoster* m_poster = nullptr;
};

// Stores the one core value of the item typed on its sheet (see
// `saveSheetCore`), leaving the others as stored, and refreshes the item's
// workspace, inspector and the explorer's wardrobe list.
// `stored` is what the sheet showed as stored.
void saveWardrobeCore(ProviderContainer& providers, QWidget* anchor, const QString& assetId, WardrobePosterField field,
                      const QString& text, std::optional<QString> stored);

// The item's core values as the sheet shows them and writes a typed one,
// for an edit kept when the app last ended too: the field of a core key
// ("name", "category", "style", "concept"); the stored text, none without
// the item; the write, an ArgumentError when the text is refused.
std::optional<WardrobePosterField> wardrobeCoreFieldOf(const QString& key);
std::optional<QString> storedWardrobeCoreText(ProjectDatabase& database, const QString& assetId,
                                              WardrobePosterField field);
void storeWardrobeCoreText(ProjectDatabase& database, const QString& assetId, WardrobePosterField field,
                           const QString& text, const DateTime& at);

}  // namespace zelk
