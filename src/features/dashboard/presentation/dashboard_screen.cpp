/*
 * Shows the dashboard and fits it to the window. Session, theme, show and resize events all lead
 * to refresh(), which updates the name and the layout plan, then compares a text key of the
 * structure with the one last built. A different key makes rebuild() replace the whole widget
 * tree; applySizes() then sets margins, gaps and column widths, so a resize within one structure
 * keeps the cards. Nothing is built until the screen is visible. The create-character flow is a
 * coroutine that waits for a dialog, creates the character and moves to the workspace.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include "core/async/completer.h"
#include "core/async/launch_action.h"
#include "core/auth/auth_controller.h"
#include "core/images/cover_image_view.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "features/character/application/character_actions.h"
#include "features/dashboard/presentation/ai_activity_card.h"
#include "features/dashboard/presentation/cinematic_project_hero.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/dashboard/presentation/flow_layout.h"
#include "features/dashboard/presentation/notifications_card.h"
#include "features/dashboard/presentation/recent_project_shelf.h"
#include "features/dashboard/presentation/statistics_panel.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/fill_or_shrink.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <cmath>

namespace zelk {

namespace {

const QString kAmbient = QStringLiteral(":/assets/backgrounds/zelk_dashboard_ambient.jpg");
// Compared with the width left between both margins: with margins of 24, the one-row header starts
// at a screen width of 1048.
constexpr int kWideHeaderWidth = 1000;

// Both forms use the same labels. The wide one puts them in a single row with the greeting pushed
// right; the other lets title, subtitle and badge wrap and sets the greeting below.
QWidget* buildHeader(const QString& displayName, bool isLocal, bool wide) {
  const ZelkPalette& palette = dashboardPalette();
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("dashboard-header"));
  auto* title = dashboardLine(QStringLiteral("Dashboard"), 22, palette.textPrimary, true);
  auto* subtitle = dashboardLine(QStringLiteral("Your writing desk"), 16, palette.textMuted);
  QWidget* badge = buildLocalOnlyStatusBadge(isLocal);
  auto* welcome = new QWidget;
  auto* welcomeRow = new QHBoxLayout(welcome);
  welcomeRow->setContentsMargins(0, 0, 0, 0);
  welcomeRow->setSpacing(8);
  welcomeRow->addWidget(dashboardIcon(QStringLiteral("waving_hand_outlined"), 18, palette.accentBright));
  auto* greeting = dashboardLine(QStringLiteral("Welcome back, ") + displayName, 15, palette.textPrimary, true);
  greeting->setObjectName(QStringLiteral("dashboard-welcome"));
  welcomeRow->addWidget(greeting, 1);
  if (wide) {
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(title);
    row->addSpacing(12);
    row->addWidget(subtitle, 0);
    row->addSpacing(16);
    row->addWidget(badge);
    row->addStretch(1);
    row->addWidget(welcome, 0);
    return header;
  }
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* line = new QWidget;
  auto* flow = new FlowLayout(12, 4);
  line->setLayout(flow);
  flow->addWidget(title);
  flow->addWidget(subtitle);
  flow->addWidget(badge);
  column->addWidget(line);
  column->addWidget(welcome);
  return header;
}

// Order counts as well as membership: cards numbered 2 and 5 give "2,5,", and the reverse order
// gives a different key.
QString cardList(const std::vector<DashboardCard>& cards) {
  QString text;
  for (DashboardCard card : cards) text += QString::number(static_cast<int>(card)) + QLatin1Char(',');
  return text;
}

}  // namespace

DashboardScreen::DashboardScreen(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_navigation(std::move(navigation)) {
  setObjectName(QStringLiteral("dashboard-screen"));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    // The key only tells dark from light, while built widgets hold fixed colours. An empty key
    // never equals a real one, which always contains "|", so the cards are rebuilt even when the
    // brightness is unchanged. On a hidden screen this waits until it is shown.
    m_builtKey.clear();
    refresh();
  });
  // Done in the body because refresh() uses members that are declared, and so initialised, after
  // m_watcher.
  m_watcher->refreshNow();
}

void DashboardScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), dashboardPalette().background);
}

void DashboardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Builds what refresh() passed over while the screen was hidden.
  refresh();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The ambient image is in no layout and applySizes() leaves it alone, so it has to follow the
  // window here.
  if (m_ambient != nullptr) m_ambient->setGeometry(rect());
  refresh();
}

// Holds what decides which widgets exist. A guest without a name in the dark wide layout gives a
// key like "session:CreatorL|dark|w|2,3,|4,|H", with the card numbers depending on the plan. Gaps
// and column widths are left out, since applySizes() can change those in place. Anything new that
// rebuild() branches on belongs in here too, or the old widgets stay.
QString DashboardScreen::structureKey() const {
  const AsyncValue<AuthSession> auth = m_providers.read(authControllerProvider);
  // An error is tested before a value, in the same order as in rebuild(), so the key names the
  // state that is really built.
  QString state = auth.isError()     ? QStringLiteral("error")
                  : auth.hasValue() ? QStringLiteral("session:") + m_displayName + (m_isLocal ? "L" : "A")
                                    : QStringLiteral("loading");
  return state + QLatin1Char('|') + (ZelkThemeContext::theme().isDark() ? "dark" : "light") + QLatin1Char('|') +
         (m_plan.narrow ? "n" : "w") + (m_plan.extraWide ? "x" : "") + QLatin1Char('|') + cardList(m_plan.sideUpper) +
         QLatin1Char('|') + cardList(m_plan.sideLower) + QLatin1Char('|') +
         (width() - 2 * m_plan.margin >= kWideHeaderWidth ? "H" : "h");
}

// Safe to call repeatedly: with an unchanged key it only sets sizes again. While the session has
// no value, the last name and local flag are kept.
void DashboardScreen::refresh() {
  const AsyncValue<AuthSession> auth = m_watcher->watch(authControllerProvider);
  if (auth.hasValue()) {
    const AuthSession& session = *auth.valueOrNull();
    const QString name = session.displayName.value_or(QString()).trimmed();
    // A missing or blank name becomes "Creator"; "  Ann " becomes "Ann".
    m_displayName = name.isEmpty() ? QStringLiteral("Creator") : name;
    m_isLocal = session.status == AuthStatus::guest || session.status == AuthStatus::offline;
  }
  // Computed before the visibility test, so plan() matches the current size even on a hidden
  // screen.
  m_plan = DashboardLayoutPlan::compute(width(), height());
  // Nothing is built for a screen that is not shown yet: its final size
  // usually arrives just before it is, and the cards are built once then.
  if (!isVisible()) return;
  const QString key = structureKey();
  if (key != m_builtKey) {
    m_builtKey = key;
    rebuild();
  }
  applySizes();
}

// Throws away the old tree and builds the one for the session state and m_plan. refresh() must
// have set the plan, name and local flag before, and must call applySizes() after, because the
// margins, gaps and side widths are not final here.
void DashboardScreen::rebuild() {
  if (m_content != nullptr) {
    m_content->hide();
    // Deleted later because a rebuild may start from a signal of a widget inside this tree. It is
    // hidden at once, so old and new content do not show together until then.
    m_content->deleteLater();
  }
  if (m_ambient != nullptr) {
    m_ambient->hide();
    m_ambient->deleteLater();
    m_ambient = nullptr;
  }
  // These all point into the old tree. Clearing them keeps applySizes() off deleted widgets, and a
  // null m_body tells it that only the error or loading view exists.
  m_stacks.clear();
  m_activityColumn = nullptr;
  m_sideColumn = nullptr;
  m_body = nullptr;
  m_sideLayout = nullptr;
  m_mainLayout = nullptr;

  if (ZelkThemeContext::theme().isDark()) {
    // Created before m_content, because later siblings lie on top: the image has to stay behind
    // the cards.
    m_ambient = new CoverImageView(kAmbient, {}, this);
    m_ambient->setObjectName(QStringLiteral("dashboard-ambient-background"));
    m_ambient->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_ambient->show();
  }
  m_content = new QWidget(this);
  m_content->setGeometry(rect());
  m_outer = new QVBoxLayout(m_content);
  const ZelkPalette& palette = dashboardPalette();
  const AsyncValue<AuthSession> auth = m_providers.read(authControllerProvider);
  if (auth.isError()) {
    auto* message = dashboardText(QStringLiteral("Your session could not be loaded. Please restart Zelk Talvenor."), 15,
                                  palette.textPrimary);
    message->setAlignment(Qt::AlignCenter);
    message->setObjectName(QStringLiteral("dashboard-session-error"));
    m_outer->addWidget(message, 0, Qt::AlignCenter);
    m_content->show();
    return;
  }
  if (!auth.hasValue()) {
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("dashboard-loading"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    m_outer->addWidget(progress, 0, Qt::AlignCenter);
    m_content->show();
    return;
  }

  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("dashboard-content"));
  column->setMaximumWidth(static_cast<int>(DashboardLayoutPlan::kMaxContentWidth));
  // Centred once it reaches its largest width; the stretches share the rest.
  auto* centring = new QHBoxLayout;
  centring->setContentsMargins(0, 0, 0, 0);
  centring->setSpacing(0);
  centring->addStretch(1);
  // The huge factor beats the two stretches of 1: of 1000 pixels each side would get about 0.01,
  // so the column fills the width until its maximum stops it.
  centring->addWidget(column, 100000);
  centring->addStretch(1);
  m_outer->addLayout(centring, 1);
  m_column = new QVBoxLayout(column);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  // The same test sets the "H" or "h" in structureKey(). The two must agree, or crossing the limit
  // would not change the header.
  QWidget* header = buildHeader(m_displayName, m_isLocal, width() - 2 * m_plan.margin >= kWideHeaderWidth);
  // The header keeps its own height in a slot of a fixed height, shrunk as
  // a whole when its lines do not fit.
  FillOrShrink* headerSlot = FillOrShrink::fitBox(header, Qt::AlignVCenter | Qt::AlignLeft);
  headerSlot->setObjectName(QStringLiteral("dashboard-header-slot"));
  headerSlot->setFixedHeight(static_cast<int>(DashboardLayoutPlan::kHeaderHeight));
  m_column->addWidget(headerSlot);
  // A placeholder that applySizes() finds as item 1 and gives its real height, so it has to stay
  // directly after the header slot.
  m_column->addSpacing(0);

  auto* hero = buildCard(DashboardCard::hero);
  if (m_plan.narrow) {
    m_body = new QVBoxLayout;
    // Stretch factors of 3, 3 and 2 divide the height: 800 free pixels become 300, 300 and 200, as
    // far as the widgets' size limits allow.
    m_body->addWidget(hero, 3);
    m_body->addWidget(stackOf(m_plan.narrowMiddle, QStringLiteral("dashboard-narrow-middle")), 3);
    m_body->addWidget(buildCard(DashboardCard::shelf), 2);
  } else {
    m_body = new QHBoxLayout;
    // Created in focus order: hero, side upper, shelf, side lower, activity.
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("dashboard-main-column"));
    m_mainLayout = new QVBoxLayout(main);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    // Both columns split 3 to 2 with the same gap, so the hero lines up with the upper side stack
    // and the shelf with the lower one while size limits allow it.
    m_mainLayout->addWidget(hero, 3);
    m_sideColumn = new QWidget;
    m_sideColumn->setObjectName(QStringLiteral("dashboard-side-column"));
    m_sideLayout = new QVBoxLayout(m_sideColumn);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    m_sideLayout->addWidget(stackOf(m_plan.sideUpper, QStringLiteral("dashboard-side-upper")), 3);
    m_mainLayout->addWidget(buildCard(DashboardCard::shelf), 2);
    m_sideLayout->addWidget(stackOf(m_plan.sideLower, QStringLiteral("dashboard-side-lower")), 2);
    // Only the main column stretches; the others get fixed widths in applySizes(), so it takes
    // whatever they leave.
    m_body->addWidget(main, 1);
    if (m_plan.extraWide) {
      m_activityColumn = stackOf(m_plan.activity, QStringLiteral("dashboard-activity-column"));
      m_body->addWidget(m_activityColumn);
    }
    m_body->addWidget(m_sideColumn);
  }
  m_body->setContentsMargins(0, 0, 0, 0);
  // Until now m_body belonged to no widget. Adding it here also makes the content column the
  // parent of the widgets in it.
  m_column->addLayout(m_body, 1);
  m_content->show();
}

// Applies the plan's numbers to the existing tree. It does nothing before the first build, and in
// the error and loading views it only resizes the content.
void DashboardScreen::applySizes() {
  if (m_content == nullptr) return;
  m_content->setGeometry(rect());
  if (m_body == nullptr) return;
  const int margin = static_cast<int>(std::lround(m_plan.margin));
  const int gap = static_cast<int>(std::lround(m_plan.gap));
  // The top margin is 0.6 of the others: a margin of 24 gives 14 above, rounded from 14.4.
  m_outer->setContentsMargins(margin, static_cast<int>(std::lround(0.6 * m_plan.margin)), margin, margin);
  m_outer->setSpacing(0);
  // The header slot's gap below it is the spacer added after the header.
  if (QLayoutItem* spacer = m_column->itemAt(1); spacer != nullptr && spacer->spacerItem() != nullptr) {
    spacer->spacerItem()->changeSize(0, static_cast<int>(std::lround(0.6 * m_plan.gap)), QSizePolicy::Minimum,
                                     QSizePolicy::Fixed);
  }
  // A layout does not notice changeSize() on its spacer, so it must be told to compute its
  // geometry again.
  m_column->invalidate();
  m_body->setSpacing(gap);
  if (m_mainLayout != nullptr) m_mainLayout->setSpacing(gap);
  if (m_sideLayout != nullptr) m_sideLayout->setSpacing(gap);
  if (m_sideColumn != nullptr) m_sideColumn->setFixedWidth(static_cast<int>(std::lround(m_plan.sideWidth)));
  if (m_activityColumn != nullptr) {
    m_activityColumn->setFixedWidth(static_cast<int>(std::lround(m_plan.activityWidth)));
  }
  for (FillOrShrink* stack : m_stacks) stack->setGap(m_plan.gap);
}

// Also records the stack in m_stacks, through which applySizes() updates its gap later. The list
// holds plain pointers, so rebuild() has to empty it before new stacks are made.
FillOrShrink* DashboardScreen::stackOf(const std::vector<DashboardCard>& cards, const QString& key) {
  auto* stack = new FillOrShrink(m_plan.gap);
  stack->setObjectName(key);
  for (DashboardCard card : cards) stack->addChild(buildCard(card));
  m_stacks.push_back(stack);
  return stack;
}

// Returns a new card that the caller must place in a layout or stack, which takes it over.
QWidget* DashboardScreen::buildCard(DashboardCard card) {
  switch (card) {
    case DashboardCard::hero:
      return new CinematicProjectHero(m_providers, m_navigation);
    case DashboardCard::shelf:
      return new RecentProjectShelf(m_providers, m_navigation);
    case DashboardCard::overview:
      return buildDashboardOverview(m_isLocal);
    case DashboardCard::quickActions:
      // The callback is kept by the card, so it checks that the screen still exists before using
      // it.
      return buildQuickActions(m_navigation, [self = QPointer<DashboardScreen>(this)] {
        if (self) self->startCreateCharacter();
      });
    case DashboardCard::statistics:
      return new StatisticsPanel(m_providers);
    case DashboardCard::storage:
      return buildStorageCard(m_navigation);
    case DashboardCard::aiActivity:
      return new AiActivityCard(m_providers, m_navigation);
    case DashboardCard::notifications:
      return new NotificationsCard(m_providers);
    case DashboardCard::marketplace:
      return buildMarketplaceCard(m_navigation);
    case DashboardCard::donation:
      return buildDonationCard(m_navigation);
  }
  // Reached only by a value outside the listed cards; an empty widget spares the callers a null
  // check.
  return new QWidget;
}

void DashboardScreen::startCreateCharacter() {
  async::launchAction(this, QStringLiteral("Create character"), createCharacter());
}

// Runs in three steps: find the open project, ask for a name, create the character. Without an
// open project it goes to the project list. Cancelling ends it quietly, and a failure shows a
// notice and stays on the dashboard.
QCoro::Task<void> DashboardScreen::createCharacter() {
  QPointer<DashboardScreen> self(this);
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_providers.read(projectSessionProvider);
  // The shared pointer keeps the session alive while the coroutine is suspended, even if the
  // provider moves on to another one.
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  if (!session) {
    m_navigation.goTo(QStringLiteral("/projects"));
    co_return;
  }
  // One dialog at a time: a second request while it is open ends here without a message.
  if (m_dialog) co_return;

  auto* dialog = new QDialog(this);
  m_dialog = dialog;
  // The dialog deletes itself after closing, so nothing below may read its field once the wait is
  // over.
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  dialog->setWindowTitle(QStringLiteral("Create Character"));
  dialog->setObjectName(QStringLiteral("dashboard-create-character-dialog"));
  auto* layout = new QVBoxLayout(dialog);
  auto* title = dashboardText(QStringLiteral("Create Character"), 18, {}, true);
  layout->addWidget(title);
  auto* label = new QLabel(QStringLiteral("Name"));
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("dashboard-create-character-name"));
  field->setAccessibleName(QStringLiteral("Name"));
  label->setBuddy(field);
  layout->addWidget(label);
  layout->addWidget(field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("dashboard-create-character-cancel"));
  auto* create = new QPushButton(QStringLiteral("Create"));
  create->setObjectName(QStringLiteral("dashboard-create-character-create"));
  // Enter in the field must not create: no button is the default.
  for (QPushButton* button : {cancel, create}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  buttons->addWidget(cancel);
  buttons->addWidget(create);
  layout->addLayout(buttons);
  // Shared by the two handlers and the coroutine, because the typed name is needed after the field
  // is gone. It is trimmed on each edit, so a name of spaces counts as empty.
  auto name = std::make_shared<QString>();
  connect(field, &QLineEdit::textChanged, dialog, [name](const QString& text) { *name = text.trimmed(); });
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  connect(create, &QPushButton::clicked, dialog, [dialog, name] {
    // An empty name leaves the dialog open.
    if (!name->isEmpty()) dialog->accept();
  });
  Completer<int> closed;
  // Accepting and rejecting both emit finished(), so Create, Cancel and Escape all resume the
  // coroutine, with the result code telling them apart.
  connect(dialog, &QDialog::finished, dialog, [closed](int result) mutable { closed.complete(result); });
  // open() returns at once and blocks only the parent window; exec() would run a nested event loop
  // here.
  dialog->open();
  field->setFocus();
  const int result = co_await closed.future();
  // The screen can be destroyed during the wait, so this test must come before any member is used.
  if (!self) co_return;
  // The closed dialog may not be deleted yet. Clearing the pointer lets a new one open straight
  // away.
  m_dialog.clear();
  if (result != QDialog::Accepted) co_return;

  NoticeHost* notices = NoticeHost::of(this);
  try {
    // The id comes from the session read before the dialog opened, so the character goes to the
    // project that was open when the flow began.
    CharacterActions actions(m_providers, session->manifest().projectId());
    co_await actions.create(*name);
  } catch (const std::exception& error) {
    if (notices != nullptr) {
      notices->show(QStringLiteral("Could not create character: ") + async::failureMessage(std::current_exception()));
    }
    co_return;
  }
  if (notices != nullptr) notices->show(QStringLiteral("Character created."), std::chrono::seconds(4));
  m_navigation.goTo(QStringLiteral("/workspace"));
}

}  // namespace zelk
