#pragma once
// The "Sidebar modules" dialog: which optional groups the explorer shows
// for the open project. Saving writes the project's preferences file and
// makes the explorer and the settings hub read it again.
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QCheckBox;

namespace zelk {

class ProviderContainer;

class SidebarModulesDialog final : public QDialog {
  Q_OBJECT

 public:
  SidebarModulesDialog(const ProjectSidebarModulePreferences& current, QWidget* parent);

  // The pending flags; the legacy flags are false.
  ProjectSidebarModulePreferences preferences() const;

 private:
  void setPending(const ProjectSidebarModulePreferences& value);

  QCheckBox* m_creatures;
  QCheckBox* m_armor;
  QCheckBox* m_accessories;
  QCheckBox* m_wardrobe;
  QCheckBox* m_weapons;
  QCheckBox* m_storyItems;
};

// Opens the dialog for `projectId` starting from `current`. A save for a
// project that is no longer open is not made; a file-system failure shows
// "Sidebar settings could not be saved. Check storage access." while
// `context` is still there, and the previous preferences stay.
QCoro::Task<void> configureSidebarModules(QWidget* context, ProviderContainer& providers, QString projectId,
                                          ProjectSidebarModulePreferences current);

}  // namespace zelk
