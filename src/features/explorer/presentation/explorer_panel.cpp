/*
 * Shows the open project's assets in captioned groups and turns clicks into changes of the
 * selection or the focus. refresh() reads the providers through the watcher, builds a complete new
 * list and swaps it into the scroll area; row clicks write to providers, and the panel learns of
 * the result by watching them. As the rows are thrown away on each refresh, the collapsed groups
 * and the character filter are kept in members and the scroll offset is carried over by hand.
 */
#include "features/explorer/presentation/explorer_panel.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/explorer/application/sidebar_module_preferences_providers.h"
#include "features/explorer/presentation/create_explorer_asset.h"
#include "features/explorer/presentation/explorer_group.h"
#include "features/explorer/presentation/explorer_row.h"
#include "features/explorer/presentation/narrative_filter_dialog.h"
#include "features/explorer/presentation/sidebar_modules_dialog.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "project_store/selection/selection_memory_persistence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kDefaultWidth = 200;

// The text is also part of the object name, as in "explorer-caption-STORY", so rewording a caption
// renames its widget.
QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("explorer-caption-") + text);
  QFont font = label->font();
  font.setPixelSize(11);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  label->setFont(font);
  QPalette ink = label->palette();
  ink.setColor(QPalette::WindowText, ZelkThemeContext::palette().textMuted);
  label->setPalette(ink);
  label->setContentsMargins(10, 14, 8, 4);
  return label;
}

// The icon is drawn in `ink` once. A button that outlives a theme change needs a new icon, which
// refresh() gives to the two in the header.
QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tooltip, const QColor& ink,
                        int size = 18) {
  auto* button = new QToolButton;
  button->setObjectName(objectName);
  button->setIcon(ZelkIcons::icon(icon, ink, size));
  button->setIconSize(QSize(size, size));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A row of warning or error text with an optional retry button.
QWidget* messageRow(const QString& objectName, const QString& text, bool errorColour, const QString& retryTooltip,
                    std::function<void()> retry) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 2, 4, 2);
  layout->setSpacing(4);
  auto* label = new QLabel(text);
  label->setObjectName(objectName + QStringLiteral("-text"));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  QPalette ink = label->palette();
  ink.setColor(QPalette::WindowText, errorColour ? dangerText(palette) : warningText(palette));
  label->setPalette(ink);
  layout->addWidget(label, 1);
  // An empty function means no button, which is how callers leave the retry out.
  if (retry) {
    auto* button =
        iconButton(objectName + QStringLiteral("-retry"), ZelkIcons::kRefresh, retryTooltip, palette.textSecondary, 16);
    // With the row as context the connection ends when the row is destroyed.
    QObject::connect(button, &QToolButton::clicked, row, [retry = std::move(retry)] { retry(); });
    layout->addWidget(button);
  }
  return row;
}

// What one group shows and does.
struct GroupSpec {
  // refresh() fills most specs by position, so a field added or moved here shifts the values after
  // it. The key names the widgets and also identifies the group in m_collapsed, so it has to be
  // unique among the groups.
  QString key;
  QString title;
  QString icon;
  QString emptyLabel;
  AsyncValue<ExplorerEntries> list;
  // The type stored in the selection when a row of this group is clicked.
  AssetType selectAs;
  // The kind its header focuses, and whether the focus highlights it.
  std::optional<AssetType> focus{};
  // Has an effect only together with `focus`: Environments sets a focus but not this, so its
  // header moves the focus without being tinted.
  bool highlightable = false;
  bool tintSelected = true;
  // Reloads the list; none where the group offers no retry.
  std::function<void()> retry{};
  // Shown after the title; a warning row before the rows; which items show.
  QWidget* trailing = nullptr;
  // Handed to the group with its rows; the group deletes it if it has nothing to show.
  QWidget* warning = nullptr;
  // An empty function lets every entry through.
  std::function<bool(const ExplorerEntry&)> shows{};
};

// The message of a state error, else the error's text.
QString narrativeErrorMessage(const std::exception_ptr& error) {
  // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be null,
  // so callers check for an error first.
  try {
    std::rethrow_exception(error);
  } catch (const StateError& state) {
    return state.message();
  } catch (...) {
    return userErrorText(error);
  }
}

}  // namespace

// The two buttons start as null because they are made in the body, and refresh() uses them
// unchecked. The first refresh therefore has to be the constructor's last step.
ExplorerPanel::ExplorerPanel(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_configure(nullptr),
      m_create(nullptr),
      m_scroll(new QScrollArea(this)) {
  setObjectName(QStringLiteral("explorer-panel"));
  setSurfaceRole(this, QStringLiteral("panel"));
  // The layout's focus commands land here.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 6, 0, 0);
  column->setSpacing(0);

  const QColor ink = ZelkThemeContext::palette().textSecondary;
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 0, 6, 4);
  header->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("EXPLORER"));
  title->setObjectName(QStringLiteral("explorer-title"));
  QFont font = title->font();
  font.setPixelSize(11);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  title->setFont(font);
  header->addWidget(title, 1);
  m_configure = iconButton(QStringLiteral("explorer-configure-modules"), QStringLiteral("tune"),
                           QStringLiteral("Configure sidebar modules"), ink);
  m_create =
      iconButton(QStringLiteral("explorer-create-asset"), QStringLiteral("add"), QStringLiteral("Create Asset"), ink);
  header->addWidget(m_configure);
  header->addWidget(m_create);
  column->addLayout(header);

  m_scroll->setObjectName(QStringLiteral("explorer-list"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(m_scroll, 1);

  connect(m_create, &QToolButton::clicked, this, [this] {
    // Passing no type makes the dialog offer its type box.
    async::launchAction(this, QStringLiteral("Create asset"), createExplorerAsset(this, m_providers, std::nullopt));
  });
  connect(m_configure, &QToolButton::clicked, this, [this] {
    // A read, not a watch: the handler needs the values of this moment only and should not tie the
    // panel to them.
    const std::optional<QString> projectId = m_providers.read(currentProjectIdProvider);
    if (!projectId) return;
    const AsyncValue<ProjectSidebarModulePreferences> stored =
        m_providers.read(projectSidebarModulePreferencesProvider(*projectId));
    // Falls back to the built-in default so that the dialog can open even when the stored
    // preferences failed to load.
    const ProjectSidebarModulePreferences current =
        stored.isData() ? *stored.valueOrNull() : ProjectSidebarModulePreferences::builtInDefault();
    async::launchAction(this, QStringLiteral("Configure modules"),
                        configureSidebarModules(this, m_providers, *projectId, current));
  });
  // Colours are fixed in icons and palettes when the widgets are built, so a new theme needs a
  // full rebuild.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { m_watcher->refreshNow(); });
  m_watcher->refreshNow();
}

QSize ExplorerPanel::sizeHint() const { return {kDefaultWidth, 400}; }

// Works from top to bottom: provider reads, header buttons, new content, swap. Existing rows are
// not patched, so whatever a row should reflect has to be read here.
void ExplorerPanel::refresh() {
  // Both side effects run while the explorer is shown.
  m_watcher->watch(explorerCatalogRecoveryProvider);
  m_watcher->watch(selectionMemoryPersistenceProvider);

  const std::optional<QString> projectId = m_watcher->watch(currentProjectIdProvider);
  const std::optional<SelectionModel> selection = m_watcher->watch(selectionProvider);
  std::optional<WorkspaceTypeKey> focus = m_watcher->watch(explorerAssetFocusProvider);
  // A focus belongs to the project it was set in. With no project open the comparison is unequal
  // for any key, so the focus is dropped then too.
  if (focus && focus->workspaceKey != projectId) focus.reset();

  ProjectSidebarModulePreferences modules = ProjectSidebarModulePreferences::builtInDefault();
  std::exception_ptr modulesError;
  const auto noList = AsyncValue<ExplorerEntries>::data({});
  // Without a project nothing is watched and the groups get an empty but loaded list, so they do
  // not stay on "Loading...". It is generic because each list provider family has its own type.
  const auto listOf = [&](const auto& family) { return projectId ? m_watcher->watch(family(*projectId)) : noList; };
  if (projectId) {
    const AsyncValue<ProjectSidebarModulePreferences> stored =
        m_watcher->watch(projectSidebarModulePreferencesProvider(*projectId));
    if (stored.valueOrNull() != nullptr) modules = *stored.valueOrNull();
    // A settled error overrides any value taken just above with the defaults and brings up the
    // warning row. While a retry is loading the warning is left out.
    if (stored.isError() && !stored.isLoading()) {
      modules = ProjectSidebarModulePreferences::builtInDefault();
      modulesError = stored.errorOrNull();
    }
  }
  m_configure->setEnabled(projectId.has_value());
  m_create->setEnabled(projectId.has_value());
  const QColor ink = ZelkThemeContext::palette().textSecondary;
  m_configure->setIcon(ZelkIcons::icon(QStringLiteral("tune"), ink, 18));
  m_create->setIcon(ZelkIcons::icon(QStringLiteral("add"), ink, 18));

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("explorer-content"));
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(4, 0, 4, 12);
  list->setSpacing(0);

  // Click handlers capture this by reference. It names the container itself, so it stays valid
  // after refresh() returns; locals of this function do not, and the handlers copy what they need
  // of those.
  ProviderContainer& providers = m_providers;
  // Copies the provider into the returned function, as that runs long after this call. With no
  // project it returns an empty function, so no retry button appears.
  const auto retryOf = [&](const auto& family) -> std::function<void()> {
    if (!projectId) return {};
    return [&providers, provider = family(*projectId)] { providers.invalidate(provider); };
  };
  // A plain row without count or children, named "explorer-item-<key>".
  const auto focusRow = [&](const QString& key, const QString& label, const QString& icon,
                            std::function<void()> action) {
    auto* row = new ExplorerRow(label, ExplorerRowStyle{.icon = icon}, std::move(action));
    row->setObjectName(QStringLiteral("explorer-item-") + key);
    list->addWidget(row);
  };
  const auto focusAction = [&providers](AssetType type) {
    return [&providers, type] { focusExplorerAsset(providers, type); };
  };
  // Turns a spec into a group view and appends it to the list, so the order of the calls is the
  // order on screen. `extras` supplies the basic style of an entry's row; without it a plain style
  // is used.
  const auto addGroup = [&](GroupSpec spec, std::function<ExplorerRowStyle(const ExplorerEntry&)> extras = {}) {
    ExplorerGroup group;
    group.key = spec.key;
    group.icon = spec.icon;
    group.title = spec.title;
    group.emptyLabel = spec.emptyLabel;
    // Taken from the list and not from the rows, so the character filter does not lower it, and a
    // filter that hides everyone does not turn the group into its empty form.
    group.count = explorerCount(spec.list);
    group.highlighted = spec.highlightable && focus && spec.focus && focus->type == *spec.focus;
    if (spec.focus) group.headerAction = focusAction(*spec.focus);
    group.trailing = spec.trailing;
    // Added first, so it stands above the rows whichever of the three states follows.
    if (spec.warning != nullptr) group.children.push_back(spec.warning);
    // Three states: a settled error, no value yet, and a value. Whether there is a retry also
    // picks the colour: error colour with a button, warning colour without one. An error that is
    // being loaded again falls through to the other two.
    if (spec.list.isError() && !spec.list.isLoading()) {
      group.children.push_back(messageRow(QStringLiteral("explorer-group-") + spec.key + QStringLiteral("-error"),
                                          userErrorText(spec.list.errorOrNull()), static_cast<bool>(spec.retry),
                                          QStringLiteral("Coba lagi"), spec.retry));
    } else if (spec.list.valueOrNull() == nullptr) {
      auto* loading = new ExplorerRow(QStringLiteral("Loading..."), ExplorerRowStyle{}, {});
      // Disabled because it is only a placeholder and has no action.
      loading->setEnabled(false);
      group.children.push_back(loading);
    } else {
      for (const ExplorerEntry& entry : *spec.list.valueOrNull()) {
        if (spec.shows && !spec.shows(entry)) continue;
        ExplorerRowStyle style = extras ? extras(entry) : ExplorerRowStyle{};
        // Set after `extras`, so whatever it put into these two fields is overwritten.
        style.selected = selection && selection->entityId == entry.id;
        style.tintSelected = spec.tintSelected;
        const AssetType type = spec.selectAs;
        // The handler copies the entry because the list belongs to `spec`, which is gone once
        // addGroup returns.
        auto* row = new ExplorerRow(entry.name, style, [&providers, entry, type] {
          providers.notifier(selectionProvider)->select(SelectionModel{entry.id, type, entry.projectId});
        });
        row->setObjectName(QStringLiteral("explorer-row-") + entry.id);
        group.children.push_back(row);
      }
    }
    // m_collapsed holds only the closed groups, so a group nobody has touched starts open. The
    // callback captures a copy of the key, as it outlives the spec.
    const QString key = spec.key;
    list->addWidget(new ExplorerGroupView(std::move(group), !m_collapsed.contains(key), [this, key](bool expanded) {
      if (expanded) {
        m_collapsed.remove(key);
      } else {
        m_collapsed.insert(key);
      }
    }));
  };

  // An error is recorded only when a project is open, so *projectId holds a value here. Retry
  // invalidates the preferences so that they are loaded again.
  if (modulesError) {
    list->addWidget(messageRow(QStringLiteral("explorer-modules-warning"),
                               QStringLiteral("Sidebar modules unavailable: ") + userErrorText(modulesError), false,
                               QStringLiteral("Retry sidebar modules"), [&providers, id = *projectId] {
                                 providers.invalidate(projectSidebarModulePreferencesProvider(id));
                               }));
  }

  list->addWidget(caption(QStringLiteral("STORY")));
  focusRow(QStringLiteral("novel-workspace"), QStringLiteral("Novel Workspace"),
           QStringLiteral("workspace_auto_stories"), focusAction(AssetType::story));
  // The `true, false` pair is highlightable and tintSelected. The Novel Workspace row above sets
  // the same focus, so clicking it highlights this group as well.
  addGroup({QStringLiteral("story"), QStringLiteral("Story"), QStringLiteral("dashboard_menu_book"),
            QStringLiteral("No stories yet"), listOf(storyExplorerProvider), AssetType::story, AssetType::story, true,
            false, retryOf(storyExplorerProvider)});
  focusRow(QStringLiteral("timeline"), QStringLiteral("Timeline"), QStringLiteral("explorer_timeline"),
           focusAction(AssetType::timeline));

  list->addWidget(caption(QStringLiteral("CAST & CHARACTERS")));
  {
    std::function<void()> retryCharacters;
    // Characters reload through the same helper that is used after creating one, where the other
    // groups invalidate their provider directly.
    if (projectId) retryCharacters = [&providers, id = *projectId] { reloadCharacterList(providers, id); };
    // Kept in a variable, unlike the other specs, because the warning, the filter and the trailing
    // button are added below.
    GroupSpec characters{QStringLiteral("character"),
                         QStringLiteral("Characters"),
                         QStringLiteral("shell_people"),
                         QStringLiteral("No characters yet"),
                         listOf(characterExplorerProvider),
                         AssetType::character,
                         AssetType::character,
                         true,
                         true,
                         retryCharacters};
    const AsyncValue<std::vector<NarrativeAssignment>> narrative =
        m_watcher->watch(explorerNarrativeAssignmentsProvider);
    // Only the warning is added; the characters come from their own provider and stay listed.
    if (narrative.isError() && !narrative.isLoading()) {
      characters.warning =
          messageRow(QStringLiteral("explorer-narrative-warning"),
                     QStringLiteral("Narrative data unavailable: ") + narrativeErrorMessage(narrative.errorOrNull()),
                     false, {}, {});
    }
    // Without narrative data the filter stays set but shows everyone.
    if (!m_characterFilter.isEmpty() && narrative.isData()) {
      // Set only while a filter is chosen; otherwise `shows` stays empty and no entry is tested.
      characters.shows = [filter = m_characterFilter, assignments = *narrative.valueOrNull()](
                             const ExplorerEntry& entry) { return filter.matchesCharacter(assignments, entry.id); };
    }
    const ExplorerEntries* all = characters.list.valueOrNull();
    // An empty list gets no filter button: the single-row form of a group does not place
    // `trailing`, so the button would end up in no layout.
    if (all != nullptr && !all->isEmpty()) {
      const ZelkPalette& palette = ZelkThemeContext::palette();
      // The accent colour marks an active filter, and the "filtering" property carries the same
      // state.
      auto* filter = iconButton(QStringLiteral("explorer-character-filter"), QStringLiteral("explorer_filter_list"),
                                QStringLiteral("Filter characters by narrative role"),
                                m_characterFilter.isEmpty() ? palette.textMuted : palette.accent, 16);
      filter->setProperty("filtering", !m_characterFilter.isEmpty());
      connect(filter, &QToolButton::clicked, this, [this] { chooseCharacterFilter(); });
      characters.trailing = filter;
    }
    addGroup(std::move(characters));
  }

  list->addWidget(caption(QStringLiteral("WORLD & CREATURES")));
  if (modules.creatures) {
    addGroup({QStringLiteral("creature"), QStringLiteral("Creatures & Companions"), QStringLiteral("pets_outlined"),
              QStringLiteral("No creatures yet"), listOf(creatureExplorerProvider), AssetType::creature,
              AssetType::creature, true, false, retryOf(creatureExplorerProvider)},
             [](const ExplorerEntry& entry) {
               // An exact, case-sensitive match with the category name the create dialog offers;
               // "Companion" with a capital would get the ordinary icon and no subtitle.
               const bool companion = entry.category == QLatin1String("companion");
               return ExplorerRowStyle{.icon = companion ? QStringLiteral("favorite_border")
                                                         : QStringLiteral("explorer_cruelty_free_outlined"),
                                       .subtitle = companion ? QStringLiteral("Companion") : QString()};
             });
  }

  list->addWidget(caption(QStringLiteral("WORLD")));
  // Sets the same focus as the header of the Environments group below.
  focusRow(QStringLiteral("locations"), QStringLiteral("Locations"), QStringLiteral("explorer_location_on_outlined"),
           focusAction(AssetType::environment));
  focusRow(QStringLiteral("factions"), QStringLiteral("Factions"), QStringLiteral("account_tree_outlined"),
           [&providers] { focusWorldbuildingSection(providers, WorldbuildingExplorerSection::factions); });
  focusRow(QStringLiteral("organizations"), QStringLiteral("Organizations"), QStringLiteral("explorer_groups_outlined"),
           [&providers] { focusWorldbuildingSection(providers, WorldbuildingExplorerSection::relationshipMap); });
  addGroup({QStringLiteral("environment"), QStringLiteral("Environments"), QStringLiteral("dashboard_landscape"),
            QStringLiteral("No environments yet"), listOf(environmentExplorerProvider), AssetType::environment,
            AssetType::environment, false, true, retryOf(environmentExplorerProvider)});

  // One enabled module is enough for the caption; with all five off it is left out so that it does
  // not head an empty section.
  if (modules.wardrobe || modules.weapons || modules.storyItems || modules.armor || modules.accessories) {
    list->addWidget(caption(QStringLiteral("OBJECTS & LOADOUT")));
  }
  if (modules.wardrobe) {
    // The fields left out keep their defaults: no focus, so the header only folds, and no retry,
    // so a load error shows without a button.
    addGroup({QStringLiteral("wardrobe"), QStringLiteral("Wardrobe"), QStringLiteral("dashboard_checkroom"),
              QStringLiteral("No wardrobes yet"), listOf(wardrobeExplorerProvider), AssetType::wardrobe});
  }
  // Armor and accessories share one provider family keyed by project and type, which listOf cannot
  // serve because it passes the project id alone.
  const auto supporting = [&](AssetType type) {
    return projectId ? m_watcher->watch(supportingAssetExplorerProvider({*projectId, type})) : noList;
  };
  if (modules.armor) {
    // The nullopt fills the place of `focus` so that the two flags after it can be given.
    addGroup({QStringLiteral("armor"), QStringLiteral("Armor"), ZelkIcons::kShield, QStringLiteral("No armor yet"),
              supporting(AssetType::armor), AssetType::armor, std::nullopt, false, false});
  }
  if (modules.accessories) {
    addGroup({QStringLiteral("accessories"), QStringLiteral("Accessories"), QStringLiteral("explorer_watch_outlined"),
              QStringLiteral("No accessories yet"), supporting(AssetType::accessory), AssetType::accessory,
              std::nullopt, false, false});
  }
  if (modules.weapons) {
    addGroup({QStringLiteral("weapons"), QStringLiteral("Weapons"), QStringLiteral("auto_fix"),
              QStringLiteral("No weapons yet"), listOf(weaponExplorerProvider), AssetType::weapon});
  }
  if (modules.storyItems) {
    addGroup({QStringLiteral("story-items"), QStringLiteral("Story Items"), QStringLiteral("inventory_2_outlined"),
              QStringLiteral("No story items yet"), listOf(propExplorerProvider), AssetType::prop});
  }
  // Takes up the spare height, so a short list stays at the top.
  list->addStretch(1);

  // The offset is read before the old content is taken out, because the bar's range follows the
  // content. Calling setWidget alone would delete the old content at once; takeWidget hands it
  // back first, so its deletion can wait. If the new list is shorter, the bar limits the restored
  // offset to its range.
  const int scrolled = m_scroll->verticalScrollBar()->value();
  QWidget* previous = m_scroll->takeWidget();
  m_scroll->setWidget(content);
  m_scroll->verticalScrollBar()->setValue(scrolled);
  // A row may be rebuilding from its own click handler.
  if (previous != nullptr) previous->deleteLater();
}

// Opens the dialog on the current filter. Accepting takes over the dialog's pending filter, a
// reset clears it, and a rejection leaves it alone and skips the rebuild.
void ExplorerPanel::chooseCharacterFilter() {
  auto* dialog = new NarrativeFilterDialog(m_characterFilter, window());
  // With the panel as context, the handler no longer runs once the panel is gone. The pending
  // filter has to be read before the dialog is scheduled for deletion.
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) m_characterFilter = dialog->pending();
    if (result == NarrativeFilterDialog::kReset) m_characterFilter = {};
    dialog->deleteLater();
    // The filter is a plain member and not a provider, so the watcher cannot notice the change and
    // has to be told to refresh.
    if (result != QDialog::Rejected) m_watcher->refreshNow();
  });
  // Returns at once, so the result arrives only through the handler connected above.
  dialog->open();
}

}  // namespace zelk
