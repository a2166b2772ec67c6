/*
 * Shows projects, newest opened first, as a row of covers that fits the card's current size. Both
 * a provider change and a resize end in rebuildBody(): refresh() first marks the body stale, while
 * resizeEvent() leaves it to the check on count and size whether work is needed. rebuildBody()
 * then replaces what is below the header with a loading text, an error with retry, an empty-shelf
 * invitation or one Book per project that fits. Tapping a Book makes its project current and
 * navigates to its studio.
 */
#include "features/dashboard/presentation/recent_project_shelf.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "core/domain/project_thumbnail.h"
#include "features/dashboard/domain/shelf_sizing.h"
#include "core/images/cover_image_view.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/application/project_providers.h"
#include "shared/widgets/retire_widget.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

// Serves as the fallback cover of a Book and, at 0.35 opacity, as the picture on the empty shelf.
const QString kPlaceholderCover = QStringLiteral(":/assets/backgrounds/zelk_cover_placeholder.jpg");

// Converts to local time before dropping the clock part, so an opening at 23:30 UTC shows the next
// day in a UTC+2 zone.
QString shortDate(const DateTime& time) {
  const QDate date = QDateTime::fromMSecsSinceEpoch(time.millisecondsSinceEpoch()).toLocalTime().date();
  return QLocale().toString(date, QLocale::ShortFormat);
}

// One cover with its name and date; a tap opens the project.
class Book final : public QWidget {
 public:
  Book(ProjectModel project, std::function<void(const ProjectModel&)> onTap)
      : m_project(std::move(project)), m_onTap(std::move(onTap)) {
    // Reads m_project from here on, because the project parameter has been moved from.
    setObjectName(QStringLiteral("dashboard-shelf-") + m_project.id());
    const QString date = shortDate(m_project.lastOpenedAt());
    setToolTip(m_project.name() + QStringLiteral(" · Last opened ") + date);
    setAccessibleName(m_project.name());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const ZelkPalette& palette = dashboardPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* cover = new CoverImageView(projectThumbnailFile(&m_project),
                                     {.radius = 6, .fallbackFile = kPlaceholderCover,
                                      .fallbackFill = palette.surfaceRaised});
    column->addWidget(cover, 1);
    column->addSpacing(4);
    column->addWidget(dashboardLine(m_project.name(), 12, palette.textPrimary));
    column->addWidget(dashboardLine(date, 12, palette.textMuted));
  }

 protected:
  // Acts on release and only inside the book's own rectangle, so dragging off the cover before
  // letting go cancels the tap.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap(m_project);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      m_onTap(m_project);
      return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
    // them.
    QWidget::keyPressEvent(event);
  }

 private:
  ProjectModel m_project;
  std::function<void(const ProjectModel&)> m_onTap;
};

// Newest first. The list is taken by value, so the provider's own order is not disturbed, and the
// stable sort keeps projects with equal times in the order they came.
std::vector<ProjectModel> byLastOpened(std::vector<ProjectModel> projects) {
  std::stable_sort(projects.begin(), projects.end(), [](const ProjectModel& a, const ProjectModel& b) {
    return a.lastOpenedAt().isAfter(b.lastOpenedAt());
  });
  return projects;
}

}  // namespace

RecentProjectShelf::RecentProjectShelf(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_navigation(std::move(navigation)),
      m_content(new QWidget) {
  // The dashboard shares its column's height out by stretch alone.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Below the header's height the card is clipped rather than kept tall.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  auto* card = dashboardCard(m_content, QStringLiteral("dashboard-recent-shelf"), QMargins(16, 10, 8, 12));
  outer->addWidget(card);
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(dashboardIcon(QStringLiteral("dashboard_menu_book"), 18, dashboardPalette().accentBright));
  row->addWidget(dashboardLine(QStringLiteral("Recent Projects"), 15, {}, true), 1);
  auto* viewAll = dashboardTextButton(QStringLiteral("View all"), [this] { m_navigation.goTo(QStringLiteral("/projects")); });
  viewAll->setObjectName(QStringLiteral("dashboard-shelf-view-all"));
  row->addWidget(viewAll);
  column->addWidget(header);
  // Runs after the header is in place, since rebuildBody() fetches m_content's layout and appends
  // below it. The size may not be final yet; resizeEvent() fits the covers again when it changes.
  m_watcher->refreshNow();
}

void RecentProjectShelf::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuildBody();
}

void RecentProjectShelf::refresh() {
  // Marks the body as stale. New project data can arrive while the size, and with it the wanted
  // count, stays the same, and rebuildBody() would then return early and keep the old covers.
  m_bodyCount = -1;
  rebuildBody();
}

void RecentProjectShelf::rebuildBody() {
  auto* column = static_cast<QVBoxLayout*>(m_content->layout());
  const AsyncValue<std::vector<ProjectModel>> projects = m_watcher->watch(projectControllerProvider);
  const bool roomy = height() >= kMinBodyCardHeight;
  // The body's own size: the card's padding and the header come off.
  const QSize body(std::max(0, width() - 24), std::max(0, height() - 22 - 6 - 32));
  // A 400 by 200 card leaves 376 by 140. The 24 is the card's side margins 16 + 8, the 22 its top
  // and bottom margins 10 + 12, the 6 the column spacing and the 32 the height allowed for the
  // header, so these numbers must follow any change to those margins.
  const ShelfSizing sizing = ShelfSizing::compute(body.width(), body.height());
  const int wanted = roomy ? sizing.count : 0;
  // The key is the count that fits plus the body size, not the number of projects, so a data
  // change has to come through refresh().
  if (m_body != nullptr && m_bodyCount == wanted && m_bodyBuiltFor == body) return;
  // A resize may come from inside the body's own show.
  retireWidget(m_body);
  m_body = nullptr;
  m_bodyCount = wanted;
  m_bodyBuiltFor = body;
  // On a low card m_body stays null, so the next call that finds enough height passes the check
  // above and builds afresh.
  if (!roomy) return;

  const ZelkPalette& palette = dashboardPalette();
  m_body = new QWidget;
  m_body->setObjectName(QStringLiteral("dashboard-shelf-body"));
  column->addWidget(m_body, 1);
  if (projects.isLoading()) {
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardText(QStringLiteral("Loading projects..."), 13, palette.textSecondary));
    layout->addStretch(1);
    return;
  }
  if (projects.isError()) {
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardText(QStringLiteral("Projects could not be loaded."), 13, palette.textSecondary));
    // The handler only invalidates the provider; the new body comes from the watcher calling
    // refresh().
    auto* retry = dashboardTextButton(QStringLiteral("Try again"), [this] {
      m_watcher->container().invalidate(projectControllerProvider);
    });
    retry->setObjectName(QStringLiteral("dashboard-shelf-retry"));
    layout->addWidget(retry, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return;
  }
  const std::vector<ProjectModel> sorted = byLastOpened(projects.hasValue() ? *projects.valueOrNull()
                                                                              : std::vector<ProjectModel>{});
  auto* row = new QHBoxLayout(m_body);
  row->setContentsMargins(0, 0, 0, 0);
  if (sorted.empty()) {
    row->setSpacing(16);
    // Keeps a 2:3 cover shape from the height: 140 gives 93 after integer division.
    const int coverWidth = std::max(1, body.height() * 2 / 3);
    auto* placeholder = new CoverImageView(kPlaceholderCover, {.radius = 6, .opacity = 0.35});
    placeholder->setObjectName(QStringLiteral("dashboard-shelf-empty-cover"));
    placeholder->setFixedWidth(coverWidth);
    placeholder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    row->addWidget(placeholder);
    auto* invite = dashboardText(QStringLiteral("No novels yet. Their covers will line up here."), 13,
                                 palette.textMuted);
    invite->setObjectName(QStringLiteral("dashboard-shelf-empty"));
    row->addWidget(invite, 1, Qt::AlignVCenter);
    return;
  }
  row->setSpacing(static_cast<int>(ShelfSizing::kGap));
  // With room for 5 covers and 3 projects, 3 are shown; with 8 projects, the 5 most recently
  // opened.
  const int shown = std::min<int>(sizing.count, static_cast<int>(sorted.size()));
  // The tap handler below holds this pointer and its own copy of the navigation instead of the
  // shelf, so the container must outlive the books.
  ProviderContainer* container = &m_watcher->container();
  const DashboardNavigation navigation = m_navigation;
  for (int i = 0; i < shown; ++i) {
    auto* book = new Book(sorted[static_cast<std::size_t>(i)], [container, navigation](const ProjectModel& project) {
      // The project is made current before navigating, so the studio location is entered with it
      // already set.
      container->notifier(currentProjectProvider)->set(project);
      navigation.goTo(studioLocation(project.id()));
    });
    book->setFixedWidth(static_cast<int>(sizing.slotWidth));
    row->addWidget(book);
  }
  // Takes up the unused width, so a few books line up at the start instead of spreading out.
  row->addStretch(1);
}

}  // namespace zelk
