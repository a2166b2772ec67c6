// The story workspace's section pages beside the manuscript: lore links, the
// cast, the story structure with the novel's characters, versions and export.
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/novel_workspaces/presentation/workspace_projection_card.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/story/presentation/story_workspace_shared.h"
#include "features/story/presentation/story_workspace_widgets.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Builds the scrollable page for one section of the workspace, chosen by the section's title, and
// fills its cast list. The page leaves pointers to the list or panel it made in the screen, so
// that later answers can refill them in place. The cast load is a coroutine that fetches the
// entries, checks that the screen is still there and still wants that story, then stores them and
// redraws the list. The list may be drawn before the load ends, because an unset cast shows a
// loading line.
QString roleLabel(NarrativeRole role) {
  switch (role) {
    case NarrativeRole::protagonist: return QStringLiteral("Protagonist");
    case NarrativeRole::antagonist: return QStringLiteral("Antagonist");
    case NarrativeRole::supporting: return QStringLiteral("Supporting");
    case NarrativeRole::background: return QStringLiteral("Background");
  }
  // Reached only by a value outside the four cases. With no default label, a compiler that checks
  // switches can warn when a new role has no case.
  return {};
}

// A one-pixel rule in the theme's divider colour.
class Divider final : public QWidget {
 public:
  Divider() {
    setObjectName(QStringLiteral("cast-divider"));
    setFixedHeight(1);
    // update() is overloaded, so qOverload<> picks the one without arguments. A repaint is enough,
    // since paintEvent reads the palette afresh.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ZelkThemeContext::palette().divider); }
};

// One member of the cast; a click opens the character when `open` is set.
class CastRow final : public QFrame {
 public:
  // The entry is read only while the row is built; afterwards the row keeps nothing but the
  // callback, so the caller may replace its list.
  CastRow(const StoryCastEntry& entry, std::function<void()> open) : m_open(std::move(open)) {
    setObjectName(QStringLiteral("cast-row-") + entry.characterId);
    if (m_open) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* icon = new QLabel;
    // The colour is baked into the pixmap, so a theme change needs a new one. The label is also
    // the connection's context, which ends the connection when the label is destroyed.
    const auto paintIcon = [icon] {
      icon->setPixmap(ZelkIcons::icon(QStringLiteral("person_outlined"), ZelkThemeContext::palette().textSecondary, 18)
                          .pixmap(18, 18));
    };
    paintIcon();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, icon, paintIcon);
    line->addWidget(icon);
    auto* name = new ThemedLabel(entry.displayName, 13, QFont::DemiBold,
                                 [](const ZelkPalette& p) { return p.textPrimary; });
    line->addWidget(name, 1);
    QStringList roles;
    for (NarrativeRole role : entry.assignment.roles()) roles << roleLabel(role);
    // A character with the protagonist and supporting roles reads "Protagonist, Supporting"; one
    // without roles reads "Unspecified".
    line->addWidget(new ThemedLabel(roles.isEmpty() ? QStringLiteral("Unspecified") : roles.join(QStringLiteral(", ")),
                                    12, QFont::Normal, [](const ZelkPalette& p) { return p.textSecondary; }));
    column->addLayout(line);
    QStringList about;
    // Blank parts are dropped before joining, so no stray separator appears: a biography of spaces
    // and a personality of " Stubborn " give just "Stubborn". With both blank the row has no
    // second line.
    for (const QString& part : {entry.biography, entry.personality}) {
      if (!part.trimmed().isEmpty()) about << part.trimmed();
    }
    if (!about.isEmpty()) {
      column->addWidget(new ClampedText(about.join(QStringLiteral(" · ")), 12, 1.35, 2,
                                        [](const ZelkPalette& p) { return p.textSecondary; }));
    }
  }

 protected:
  // The click counts on release, and only inside the row, so dragging off before letting go
  // cancels it. A handled click skips the base handler, which would ignore the event and let it
  // travel on to the parent.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open) {
      m_open();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> m_open;
};

}  // namespace

// Compares the section with fixed titles, so a renamed section must be changed here too. A title
// without a branch gives a page with the heading alone.
QWidget* StoryWorkspaceScreen::buildSectionPage() {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(m_in.section, 22, QFont::Bold, [](const ZelkPalette& p) { return p.textPrimary; }));
  if (m_in.section == QLatin1String("Lore Links")) {
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    auto* text = new QLabel(QStringLiteral("Lore links are attached from the manuscript with [[name]]. Suggestions use "
                                           "the live project lore catalog."));
    text->setWordWrap(true);
    lines->addWidget(text);
    auto* open = new QPushButton(QStringLiteral("Open Manuscript"));
    open->setObjectName(QStringLiteral("lore-links-open-manuscript"));
    const auto paintOpen = [open] { open->setIcon(ZelkIcons::icon(ZelkIcons::kEdit, ZelkThemeContext::palette().textPrimary, 18)); };
    paintOpen();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, open, paintOpen);
    // The button only asks the owner to switch section; without that callback a click does
    // nothing.
    connect(open, &QPushButton::clicked, this, [this] {
      if (m_in.onSelectSection) m_in.onSelectSection(QStringLiteral("Manuscript"));
    });
    lines->addWidget(open, 0, Qt::AlignLeft);
    // Filled across the panel: a wrapped text left at its own width is cut.
    column->addWidget(storyWorkspacePanel(QStringLiteral("LORE LINKS"), box, true));
  } else if (m_in.section == QLatin1String("Cast")) {
    auto* box = new QWidget;
    // The layout itself is kept, not the panel, because showCast empties and refills it. It has to
    // exist before the call below.
    m_castList = new QVBoxLayout(box);
    m_castList->setContentsMargins(0, 0, 0, 0);
    m_castList->setSpacing(0);
    auto* castPanel = storyWorkspacePanel(QStringLiteral("CAST"), box, true);
    castPanel->setObjectName(QStringLiteral("story-cast-panel"));
    column->addWidget(castPanel);
    showCast();
  } else if (m_in.section == QLatin1String("Outline") || m_in.section == QLatin1String("Planning")) {
    column->addWidget(storyWorkspacePanel(QStringLiteral("STORY STRUCTURE"), new QLabel(QStringLiteral("Story → Arc → Chapter → Scene")),
                            false));
    if (m_in.loadProjection) {
      // The callbacks and the story id are copied into the card's lambdas, so these do not reach
      // back into the screen's inputs. The link action gets a guarded pointer, which turns null
      // once the screen is destroyed.
      const auto load = m_in.loadProjection;
      const QString novel = m_in.storyId;
      WorkspaceProjectionCard::LinkCallback link;
      if (m_in.linkCharacterToNovel) {
        const auto action = m_in.linkCharacterToNovel;
        const QPointer<StoryWorkspaceScreen> self = this;
        link = [action, self](QString novelId) { return action(self, std::move(novelId)); };
      }
      column->addWidget(new WorkspaceProjectionCard([load, novel] { return load(novel); }, std::move(link)));
    }
  } else if (m_in.section == QLatin1String("Versions")) {
    // The callbacks are set and the pointer stored before showSnapshots fills the panel, which
    // does nothing while the pointer is null.
    m_snapshotsView = new SceneSnapshotsPanel;
    m_snapshotsView->onRecord = [this] { promptSnapshot(); };
    m_snapshotsView->onRetention = [this] { promptRetention(); };
    m_snapshotsView->onRestore = [this](const QString& id) { restoreSnapshot(id); };
    auto* card = storyWorkspacePanel(QStringLiteral("SCENE SNAPSHOTS"), m_snapshotsView, true);
    card->setObjectName(QStringLiteral("story-snapshots-panel"));
    column->addWidget(card);
    showSnapshots();
  } else if (m_in.section == QLatin1String("Export")) {
    auto* card = storyWorkspacePanel(QStringLiteral("EXPORT NOVEL"), buildExportPanel(), true);
    card->setObjectName(QStringLiteral("story-export-panel"));
    column->addWidget(card);
  }
  // Takes up the spare height, so short sections stay at the top of the page.
  column->addStretch(1);
  scroll->setWidget(page);
  return scroll;
}

// The id is passed by value because the coroutine frame must own it across the wait.
QCoro::Task<void> StoryWorkspaceScreen::loadCastOf(QString storyId) {
  // A failed load is not this screen's to report: the cast stays as it was
  // and the error reaches the application's handler.
  const auto loader = m_in.loadCast;
  // A weak pointer lets the screen go while the load is running. After the wait no member may be
  // touched until the lock and the checks below have passed.
  const std::weak_ptr<Shared> weak = m_shared;
  std::vector<StoryCastEntry> cast = co_await loader(storyId);
  const auto shared = weak.lock();
  if (!shared || shared->disposed || !shared->screen) co_return;
  // Drops an answer that is no longer wanted: if story A was asked for and the screen has since
  // moved to B, A's cast arrives, differs from m_castStoryId and is discarded.
  if (m_castStoryId != storyId) co_return;
  m_cast = std::move(cast);
  showCast();
}

// Rebuilds the list from m_cast, which has three states: unset while loading, empty when nobody is
// assigned, or filled. Without a Cast page there is no list and the call returns.
void StoryWorkspaceScreen::showCast() {
  if (m_castList == nullptr) return;
  // takeAt hands over the layout item, which must be deleted here. Deleting it does not remove its
  // widget, so that is retired separately first.
  while (QLayoutItem* item = m_castList->takeAt(0)) {
    retireWidget(item->widget());
    delete item;
  }
  const auto small = [](const QString& text) {
    auto* label = new ThemedLabel(text, 12, QFont::Normal, [](const ZelkPalette& p) { return p.textSecondary; });
    label->setWordWrap(true);
    return label;
  };
  if (!m_cast) {
    m_castList->addWidget(new QLabel(QStringLiteral("Loading cast…")));
  } else if (m_cast->empty()) {
    m_castList->addWidget(new QLabel(QStringLiteral("No cast assigned to this novel yet.")));
  } else {
    for (const StoryCastEntry& entry : *m_cast) {
      std::function<void()> open;
      if (m_in.onOpenCharacter) {
        const auto action = m_in.onOpenCharacter;
        // The id is copied because entry refers into m_cast, which the next load replaces while
        // the row's callback may still exist.
        const QString id = entry.characterId;
        open = [action, id] { action(id); };
      }
      m_castList->addWidget(new CastRow(entry, std::move(open)));
      m_castList->addWidget(new Divider);
    }
  }
  m_castList->addSpacing(8);
  m_castList->addWidget(small(m_in.onOpenCharacter
                                  ? QStringLiteral("Tap a cast member to open their character workspace.")
                                  : QStringLiteral("Roles are edited per novel in the Character Workspace.")));
}

}  // namespace zelk
