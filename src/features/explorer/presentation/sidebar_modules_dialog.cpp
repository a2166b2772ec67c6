/*
 * Lets the user choose a project's optional sidebar groups and stores the choice. The check boxes
 * are the dialog's only pending state: setPending fills them from the current preferences or a
 * preset, and preferences reads them back. configureSidebarModules drives the whole exchange as a
 * coroutine: it opens the dialog, waits for the answer, checks that the same project is still
 * open, saves, and then invalidates the provider. The widget, the session and the project can
 * change during each wait, so they are checked again afterwards.
 */
#include "features/explorer/presentation/sidebar_modules_dialog.h"

#include "core/errors.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "features/explorer/application/sidebar_module_preferences_providers.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace zelk {

namespace {

// Builds one module's row and returns its box for the caller to keep. The key forms the object
// names, so "wardrobe" gives "sidebar-modules-wardrobe" and, for its hint,
// "sidebar-modules-wardrobe-subtitle"; an empty subtitle adds no hint label.
QCheckBox* moduleBox(const QString& key, const QString& title, const QString& subtitle, QVBoxLayout* column) {
  // A lone "&" would be taken for a shortcut mark.
  auto* box = new QCheckBox(asWrittenOnButton(title));
  box->setObjectName(QStringLiteral("sidebar-modules-") + key);
  column->addWidget(box);
  if (!subtitle.isEmpty()) {
    auto* hint = new QLabel(subtitle);
    hint->setObjectName(box->objectName() + QStringLiteral("-subtitle"));
    hint->setWordWrap(true);
    hint->setContentsMargins(26, 0, 0, 4);
    setFieldHint(hint);
    column->addWidget(hint);
  }
  return box;
}

}  // namespace

SidebarModulesDialog::SidebarModulesDialog(const ProjectSidebarModulePreferences& current, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("sidebar-modules-dialog"));
  setWindowTitle(QStringLiteral("Sidebar modules"));
  setMinimumWidth(400);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 18, 20, 16);
  outer->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Sidebar modules"));
  title->setObjectName(QStringLiteral("sidebar-modules-title"));
  setTextRole(title, ZelkTextRole::titleMedium);
  outer->addWidget(title);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so the word-wrapped labels break within it; with the
  // horizontal bar off, wider content could not be scrolled to.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* suggested = new QLabel(QStringLiteral("Suggested by genre; you remain in control."));
  setFieldHint(suggested);
  suggested->setWordWrap(true);
  column->addWidget(suggested);
  auto* note = new QLabel(QStringLiteral("Hidden modules keep their data. Changes apply only to this project."));
  note->setWordWrap(true);
  column->addWidget(note);
  auto* presets = new QHBoxLayout;
  presets->setSpacing(8);
  auto* drama = new QPushButton(QStringLiteral("Drama / Romance"));
  drama->setObjectName(QStringLiteral("sidebar-modules-preset-drama"));
  auto* fantasy = new QPushButton(QStringLiteral("Fantasy / Adventure"));
  fantasy->setObjectName(QStringLiteral("sidebar-modules-preset-fantasy"));
  for (QPushButton* button : {drama, fantasy}) {
    button->setAutoDefault(false);
    setButtonVariant(button, QStringLiteral("outlined"));
    presets->addWidget(button, 1);
  }
  column->addSpacing(4);
  column->addLayout(presets);
  column->addSpacing(4);
  m_creatures = moduleBox(QStringLiteral("creatures"), QStringLiteral("Creatures & Companions"), {}, column);
  m_armor = moduleBox(QStringLiteral("armor"), QStringLiteral("Armor"), {}, column);
  m_accessories = moduleBox(QStringLiteral("accessories"), QStringLiteral("Accessories"), {}, column);
  m_wardrobe = moduleBox(QStringLiteral("wardrobe"), QStringLiteral("Wardrobe"),
                         QStringLiteral("Clothing, costumes, jewelry, and accessories"), column);
  m_weapons = moduleBox(QStringLiteral("weapons"), QStringLiteral("Weapons"),
                        QStringLiteral("Useful for action, fantasy, war, and adventure stories"), column);
  m_storyItems = moduleBox(QStringLiteral("storyItems"), QStringLiteral("Story Items"),
                           QStringLiteral("Letters, keepsakes, evidence, artifacts, and plot objects"), column);
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("sidebar-modules-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* save = new QPushButton(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("sidebar-modules-save"));
  for (QPushButton* button : {cancel, save}) button->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  outer->addLayout(buttons);

  // A preset only refills the boxes, replacing whatever was ticked before. Nothing is stored until
  // Save, and Cancel still drops it. All six flags are set here because setPending writes all six
  // boxes.
  connect(drama, &QPushButton::clicked, this, [this] {
    ProjectSidebarModulePreferences value;
    value.wardrobe = true;
    value.storyItems = true;
    value.accessories = true;
    value.weapons = false;
    value.armor = false;
    value.creatures = false;
    setPending(value);
  });
  connect(fantasy, &QPushButton::clicked, this, [this] {
    ProjectSidebarModulePreferences value;
    value.wardrobe = value.storyItems = value.accessories = value.weapons = value.armor = value.creatures = true;
    setPending(value);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  // Must come after the moduleBox calls above, since the box pointers have no value before them.
  setPending(current);
  resize(420, 520);
}

void SidebarModulesDialog::setPending(const ProjectSidebarModulePreferences& value) {
  m_creatures->setChecked(value.creatures);
  m_armor->setChecked(value.armor);
  m_accessories->setChecked(value.accessories);
  m_wardrobe->setChecked(value.wardrobe);
  m_weapons->setChecked(value.weapons);
  m_storyItems->setChecked(value.storyItems);
}

ProjectSidebarModulePreferences SidebarModulesDialog::preferences() const {
  ProjectSidebarModulePreferences value;
  // These two flags have no box, so they are written as false even when the preferences the dialog
  // started from had them set.
  value.factions = false;
  value.relationshipMap = false;
  value.creatures = m_creatures->isChecked();
  value.armor = m_armor->isChecked();
  value.accessories = m_accessories->isChecked();
  value.wardrobe = m_wardrobe->isChecked();
  value.weapons = m_weapons->isChecked();
  value.storyItems = m_storyItems->isChecked();
  return value;
}

// The id and the preferences are taken by value, so the coroutine holds its own copies across the
// waits. The container is only a reference and must outlive the task; the widget may go away,
// which the QPointer detects.
QCoro::Task<void> configureSidebarModules(QWidget* context, ProviderContainer& providers, QString projectId,
                                          ProjectSidebarModulePreferences current) {
  const QPointer<QWidget> caller(context);
  if (caller.isNull()) co_return;
  // The window is the parent, not the calling widget, so the dialog is not destroyed along with
  // that widget while it is open.
  auto* dialog = new SidebarModulesDialog(current, caller->window());
  using Answer = std::optional<ProjectSidebarModulePreferences>;
  // Only Save gives an answer; Cancel or closing the dialog gives nullopt. The boxes are read
  // inside the callback, so nothing after the wait has to touch the dialog.
  const SharedFuture<Answer> pending = dialogAnswer<Answer>(
      dialog,
      [dialog](int result) { return result == QDialog::Accepted ? Answer(dialog->preferences()) : std::nullopt; },
      std::nullopt);
  const std::optional<ProjectSidebarModulePreferences> chosen = co_await pending;
  if (!chosen || caller.isNull()) co_return;
  // The session is read after the wait, not before, because the user may have switched projects
  // meanwhile. If the dialog was opened for project A and B is now open, the ids differ and the
  // choice is dropped without a notice. A provider without a value counts as no open project.
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session || session->manifest().projectId() != projectId) co_return;
  try {
    // A local copy keeps the package in the coroutine's frame until the save has finished.
    const ProjectPackage package = session->package();
    co_await providers.read(projectSidebarModulePreferencesServiceProvider)->save(package, *chosen);
  } catch (const FileSystemException&) {
    // The widget may have gone during the save, and finding the notice host needs it. Exceptions
    // of other types are not caught here and pass to whoever awaits the task.
    if (caller.isNull()) co_return;
    if (NoticeHost* notices = NoticeHost::of(caller)) {
      notices->show(QStringLiteral("Sidebar settings could not be saved. Check storage access."),
                    std::chrono::seconds(4));
    }
    // Leaves before the invalidation below, so a failed save does not trigger a reload.
    co_return;
  }
  // Runs only after the save has completed, because an earlier reload could still find the old
  // preferences. It needs no widget, so it also happens when the caller has gone.
  providers.invalidate(projectSidebarModulePreferencesProvider(projectId));
}

}  // namespace zelk
