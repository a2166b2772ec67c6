#pragma once
// The picture panel of the faction and era posters: the picture lives in the
// entity's own row, not in the poster document. It looks the picture up when
// made and whenever it is given another entity id, shows it only when the
// file is there, and while a project is open lets the user pick a new one,
// which the import operation copies into the project. It never offers to
// remove the picture.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class PosterImageSlot;
class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

class WorldPosterImageSlot final : public QWidget {
  Q_OBJECT

 public:
  // The entity's stored picture path, or none.
  using Read = std::function<QCoro::Task<std::optional<QString>>(std::shared_ptr<ProjectSession>, QString entityId)>;
  // Copies the picked file into the project and stores it on the entity.
  using Import =
      std::function<QCoro::Task<QString>(std::shared_ptr<ProjectSession>, QString entityId, QString pickedPath)>;

  // `noticeAnchor` lies outside the poster's graphics proxy, where the
  // window's notice host is found.
  WorldPosterImageSlot(ProviderContainer& providers, QWidget* noticeAnchor, QString slotId, QString label,
                       QString entityId, Read read, Import import, QWidget* parent = nullptr);

  // Looks the picture up again only for another id.
  void setEntityId(const QString& entityId);
  const QString& entityId() const { return m_entityId; }
  const std::optional<QString>& shownPath() const { return m_shown; }
  PosterImageSlot* slot() const { return m_slot; }

 Q_SIGNALS:
  // A lookup has put its result on screen.
  void lookedUp();

 private:
  std::shared_ptr<ProjectSession> session() const;
  void refresh();
  void showSlot();
  void reload();
  void show(std::optional<QString> path);
  void notify(const QString& text);
  static QCoro::Task<void> lookup(QPointer<WorldPosterImageSlot> self, QString key,
                                  std::shared_ptr<ProjectSession> session, QString entityId);
  static QCoro::Task<void> pick(QPointer<WorldPosterImageSlot> self);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QPointer<QWidget> m_anchor;
  QString m_slotId;
  QString m_label;
  QString m_entityId;
  Read m_read;
  Import m_import;
  PosterImageSlot* m_slot = nullptr;
  std::optional<QString> m_shown;
  // Project id, "|" and entity id of the latest lookup: only that one shows.
  QString m_token;
  std::optional<bool> m_pickable;
};

}  // namespace zelk
