#pragma once
// The project search as a modal sheet over the foot of the window: a
// field, the "Cari" button and the hits. Only "Cari" searches; typing and
// Enter do not. Choosing an asset selects it (which opens its tab); a
// faction goes to the caller's callback.
#include "features/workspace/domain/global_search_hit.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

class GlobalSearchLauncher;
class ProviderContainer;

using GlobalSearchFactionChosen = std::function<void(const QString& factionId, const QString& name)>;

class GlobalSearchSheet final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kTitle = QStringLiteral("Cari di Proyek");
  static inline const QString kHint = QStringLiteral("Karakter, lokasi, novel, faksi...");
  static inline const QString kSearch = QStringLiteral("Cari");
  static inline const QString kPrompt = QStringLiteral("Ketik untuk mencari di seluruh proyek.");

  // Covers `window` until closed; it deletes itself then.
  GlobalSearchSheet(ProviderContainer& providers, std::shared_ptr<GlobalSearchLauncher> launcher,
                    GlobalSearchFactionChosen onFaction, std::optional<QString> projectId, QWidget* window);
  ~GlobalSearchSheet() override;

  void dismiss();
  const QList<GlobalSearchHit>& hits() const { return m_hits; }
  QLineEdit* field() const { return m_field; }

 Q_SIGNALS:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static QCoro::Task<void> runSearch(QPointer<GlobalSearchSheet> self, std::shared_ptr<GlobalSearchLauncher> launcher,
                                     QString query, QString projectId);
  void search();
  void showHits(QList<GlobalSearchHit> hits);
  void openHit(const GlobalSearchHit& hit);
  void place();

  ProviderContainer& m_providers;
  std::shared_ptr<GlobalSearchLauncher> m_launcher;
  GlobalSearchFactionChosen m_onFaction;
  std::optional<QString> m_projectId;
  QWidget* m_panel;
  QLabel* m_title;
  QLineEdit* m_field;
  QPushButton* m_searchButton;
  QScrollArea* m_scroll;
  QWidget* m_list;
  QVBoxLayout* m_listLayout;
  QLabel* m_prompt;
  QList<GlobalSearchHit> m_hits;
  bool m_closing = false;
};

// Shows the sheet over the window of `context`; completes when it closes.
QCoro::Task<void> showGlobalSearchSheet(QWidget* context, ProviderContainer& providers,
                                        std::shared_ptr<GlobalSearchLauncher> launcher,
                                        GlobalSearchFactionChosen onFaction, std::optional<QString> projectId);

}  // namespace zelk
