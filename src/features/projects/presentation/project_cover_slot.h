#pragma once
// The overview poster's cover: the registry's cover image of the project,
// read when the slot is first shown and again after each cover it sets.
// Picking an image stores it as the project's cover.
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zelk {

class PosterImageSlot;
class ProviderContainer;

class ProjectCoverSlot final : public QWidget {
  Q_OBJECT

 public:
  ProjectCoverSlot(ProviderContainer& providers, QString projectId, QWidget* parent = nullptr);

  const std::optional<QString>& coverPath() const { return m_coverPath; }
  PosterImageSlot* slot() const { return m_slot; }

 Q_SIGNALS:
  // After a load has put its result on screen.
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showSlot();
  static QCoro::Task<void> load(QPointer<ProjectCoverSlot> self);
  static QCoro::Task<void> pick(QPointer<ProjectCoverSlot> self);

  ProviderContainer& m_providers;
  QString m_projectId;
  std::optional<QString> m_coverPath;
  PosterImageSlot* m_slot = nullptr;
  bool m_loadStarted = false;
};

}  // namespace zelk
