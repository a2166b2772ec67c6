#pragma once
// The cards the section shows with details: the mode's identity override
// switches and its references.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

// The mode's six lock switches; a turned switch sets its flag for good.
class IdentityOverrideEditor final : public QWidget {
 public:
  IdentityOverrideEditor(ProviderContainer& providers, const QString& modeId);
};

// The mode's references: count, rows and an add button.
class ModeReferencesCard final : public QWidget {
 public:
  ModeReferencesCard(ProviderContainer& providers, QString modeId);

 private:
  void refresh();
  // The asset list reads the same after a reference change, so its
  // invalidation alone may not draw the card again.
  void redrawLater();
  static QCoro::Task<void> addReference(QPointer<ModeReferencesCard> self);
  static QCoro::Task<void> removeReference(QPointer<ModeReferencesCard> self, QString referenceId);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_modeId;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
};

}  // namespace zelk
