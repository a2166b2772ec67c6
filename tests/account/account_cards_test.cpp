// The account centre's cards over snapshots and metrics states: what each
// shows, what assistive technology hears, and when the charts repaint.
#include "design_system/announcer.h"
#include "design_system/brand_logo.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "features/account/domain/profile_avatar.h"
#include "features/account/presentation/account_summary_cards.h"
#include "features/account/presentation/authentication_profile_card_view.h"
#include "features/account/presentation/operational_metrics_cards.h"
#include "support/qt_printers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace zelk::account {
namespace {

// The storage total is summed from the categories, so a case cannot state a total that disagrees
// with its parts. The sum is taken before the list is moved into the result.
AccountOperationalMetrics metricsOf(std::int64_t prompt, std::int64_t completion, double cost,
                                    QList<QPair<QString, std::int64_t>> categories) {
  std::int64_t total = 0;
  for (const auto& entry : categories) total += entry.second;
  return {prompt, completion, cost, total, std::move(categories)};
}

// A label that is not found comes back as "<missing key>", so the comparison fails with the key in
// its message instead of dereferencing null.
QString labelText(QWidget* root, const char* key) {
  auto* label = root->findChild<AccountLabel*>(QString::fromUtf8(key));
  return label ? label->fullText() : QStringLiteral("<missing %1>").arg(QString::fromUtf8(key));
}

// The search is recursive, so labels nested in inner widgets are collected too; root itself is
// not.
QStringList texts(QWidget* root) {
  QStringList out;
  for (AccountLabel* label : root->findChildren<AccountLabel*>()) out << label->fullText();
  return out;
}

// Both cards get their text from one MetricsState, so every case names the expected usage and
// storage messages side by side.
TEST(AccountMetricsCards, MessagesOverTheMetricsStates) {
  // Tokens are prompt plus completion: 1,000,000 + 234,567 = 1,234,567. Storage is 1,500,000
  // bytes, of which Database holds 66.7%, shown as 67%, and Images 33.3%, shown as 33%.
  const auto figures = metricsOf(1'000'000, 234'567, 0.5, {{"Database", 1'000'000}, {"Images", 500'000}});
  const auto failed = MetricsState::error(std::make_exception_ptr(std::runtime_error("walk failed")));
  // Both cards show this same text on failure; the exception's own "walk failed" does not reach
  // the screen.
  const QString failure =
      QStringLiteral("Could not read active project metrics. Retry after checking the project session.");
  // Figures carried over by copyWithPrevious win over both loading and error, while a carried-over
  // failure has no figures and leaves the loading text. In the equal-categories case the total is
  // 1000 bytes: 450 is 45% twice and 100 is 10%. The larger shares come first, and the two equal
  // ones keep their input order, References before Images, so the ordering has to be stable.
  const struct {
    const char* name;
    MetricsState state;
    QString usage;
    QString storage;
  } cases[] = {
      {"loading", MetricsState::loading(), "Loading usage from the active project...",
       "Indexing storage for the active project..."},
      {"failed", failed, failure, failure},
      {"no project", MetricsState::data(std::nullopt), "Open a project to inspect locally recorded AI usage.",
       "Open a project to inspect its local storage distribution."},
      {"figures", MetricsState::data(figures), "1,234,567 tokens\n$0.50 estimated",
       "1.5 MB indexed\nDatabase 67%\nImages 33%"},
      {"no files", MetricsState::data(metricsOf(0, 0, 0, {})), "0 tokens\n$0.00 estimated",
       "0 B indexed\nNo project files were found."},
      {"equal categories in category order",
       MetricsState::data(metricsOf(0, 0, 0, {{"Database", 100}, {"References", 450}, {"Images", 450}})),
       "0 tokens\n$0.00 estimated", "1 KB indexed\nReferences 45%\nImages 45%\nDatabase 10%"},
      {"reload keeps the figures", MetricsState::loading().copyWithPrevious(MetricsState::data(figures)),
       "1,234,567 tokens\n$0.50 estimated", "1.5 MB indexed\nDatabase 67%\nImages 33%"},
      {"failure keeps the figures", failed.copyWithPrevious(MetricsState::data(figures)),
       "1,234,567 tokens\n$0.50 estimated", "1.5 MB indexed\nDatabase 67%\nImages 33%"},
      {"a reload after a failure is loading", MetricsState::loading().copyWithPrevious(failed),
       "Loading usage from the active project...", "Indexing storage for the active project..."},
  };
  // One widget takes all the states in turn, so text left over from one case would show up as a
  // failure in the next.
  OperationalMetricsCards cards;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cards.setState(c.state, 300);
    EXPECT_EQ(cards.usageCard()->message(), c.usage);
    EXPECT_EQ(cards.storageCard()->message(), c.storage);
  }

  // The last case ended on the loading texts, so the figures are set again before the descriptions
  // are read.
  cards.setState(MetricsState::data(figures), 300);
  // The description is the title, a full stop, then the message with its line breaks turned into
  // spaces, so it is spoken as one run of text.
  EXPECT_EQ(cards.usageCard()->description(), QStringLiteral("AI USAGE THIS MONTH. 1,234,567 tokens $0.50 estimated"));
  EXPECT_EQ(cards.storageCard()->description(),
            QStringLiteral("STORAGE DISTRIBUTION. 1.5 MB indexed Database 67% Images 33%"));
  // The chart is exposed as a single graphic with no children. Its name is the card's whole
  // description, so a screen reader gets the figures without having to explore the drawing.
  QAccessibleInterface* image =
      QAccessible::queryAccessibleInterface(cards.storageCard()->findChild<AccessibleImage*>());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->role(), QAccessible::Graphic);
  EXPECT_EQ(image->childCount(), 0);
  EXPECT_EQ(image->text(QAccessible::Name), cards.storageCard()->description());
  // The second argument of setState sets the card's width.
  EXPECT_EQ(cards.usageCard()->width(), 300);
}

// The first half checks the donut's geometry and colours, the second counts paints across state
// changes that do and do not alter the figures.
TEST(AccountMetricsCards, DonutColoursRepeatAndUnchangedFiguresDoNotRepaint) {
  // Seven categories are more than the chart has colours for, which forces the colours to repeat.
  // Equal sizes keep them in the order given here.
  QList<QPair<QString, std::int64_t>> seven;
  for (const char* label : {"Database", "References", "Images", "Video", "Audio", "Generated", "Exports"}) {
    seven.append({QString::fromUtf8(label), 10});
  }
  OperationalMetricsCards cards;
  cards.setState(MetricsState::data(metricsOf(3, 1, 0, seven)), 320);
  const QList<StorageDonutChart::Segment> segments = cards.storageCard()->donut()->segments();
  ASSERT_EQ(segments.size(), 7);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // Five colours are used before the cycle restarts: index 4 still has its own, index 5 returns to
  // the colour of index 0 and index 6 to that of index 1.
  EXPECT_EQ(segments[0].color, palette.accentBright);
  EXPECT_EQ(segments[4].color, palette.textMuted);
  EXPECT_EQ(segments[5].color, segments[0].color);
  EXPECT_EQ(segments[6].color, segments[1].color);
  // The ring starts a quarter turn before angle zero. The 1e-9 tolerance pins the start to the
  // six-decimal value itself, since half of pi is about 3.3e-7 away from it.
  EXPECT_NEAR(segments[0].startRadians, -1.570796, 1e-9);
  // The end of the last segment lies one full turn after the start of the first, so the seven
  // sweeps close the ring.
  EXPECT_NEAR(segments[6].startRadians + segments[6].sweepRadians - segments[0].startRadians, 6.283185, 1e-6);

  // Nothing paints until the window is exposed. The events are then drained, so that a late first
  // paint is not counted as a repaint further down.
  cards.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cards));
  QCoreApplication::processEvents();
  UsageCompositionChart* usage = cards.usageCard()->chart();
  StorageDonutChart* donut = cards.storageCard()->donut();
  const int usagePaints = usage->paintCount();
  const int donutPaints = donut->paintCount();
  // Without a first paint the equalities below would also hold for charts that never draw at all.
  ASSERT_GT(usagePaints, 0);
  ASSERT_GT(donutPaints, 0);

  // The rail rebuilt with the same figures, then a reload that keeps them.
  cards.setState(MetricsState::data(metricsOf(3, 1, 0, seven)), 320);
  // The state object differs here, loading instead of data, but the figures it carries are the
  // same. The charts must compare their input, not the state.
  cards.setState(MetricsState::loading().copyWithPrevious(MetricsState::data(metricsOf(3, 1, 0, seven))), 320);
  // A requested repaint waits in the event queue, so the counts mean nothing until the queue has
  // been processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(usage->paintCount(), usagePaints);
  EXPECT_EQ(donut->paintCount(), donutPaints);

  // New figures repaint each chart whose input changed.
  cards.setState(MetricsState::data(metricsOf(1, 1, 0, seven)), 320);
  QCoreApplication::processEvents();
  // The prompt count went from 3 to 1 while the seven categories stayed as they were. The usage
  // chart must therefore paint again and the donut must not.
  EXPECT_GT(usage->paintCount(), usagePaints);
  EXPECT_EQ(donut->paintCount(), donutPaints);
}

// The session comes first and the grants default to none, the reverse of localOnly, so that a case
// can vary the session alone.
AccountCloudSnapshot snapshotOf(std::optional<AuthSession> session, QSet<QString> grants = {}) {
  return AccountCloudSnapshot::localOnly(std::move(grants), session);
}

// Each session is checked as a whole card: the profile line, the avatar, then the status, detail
// and colour of all five sign-in rows.
TEST(AccountProfileCard, ShowsTheSessionsProfileAndMethods) {
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  // The session's provider marks the primary row; with no provider, an authenticated session makes
  // the e-mail row primary. A linked provider reads "Connected" and has no address beside it. A
  // name or e-mail of nothing but spaces counts as missing and falls back to the local texts, yet
  // the badge stays PRO PLAN because the session is authenticated.
  const struct {
    const char* name;
    // An empty optional means there is no session at all, which gives the FREE PLAN badge.
    std::optional<AuthSession> session;
    const char* profile;  // name | e-mail | badge
    // Per row, e-mail to Apple ID: status, then the detail when there is one.
    QStringList rows;
  } cases[] = {
      {"no session",
       std::nullopt,
       "Local user | No email on this local session | FREE PLAN",
       {"Not connected", "Not connected", "Not connected", "Not connected", "Not connected"}},
      {"google with an e-mail",
       AuthSession(AuthStatus::authenticated, s("Ana"), s("google"), {}, s("u-1"), s("ana@example.com")),
       "Ana | ana@example.com | PRO PLAN",
       {"Not connected", "Primary ana@example.com", "Not connected", "Not connected", "Not connected"}},
      {"e-mail sign-in",
       AuthSession(AuthStatus::authenticated, s("Mia"), std::nullopt, {}, s("u-2"), s("mia@example.com")),
       "Mia | mia@example.com | PRO PLAN",
       {"Primary mia@example.com", "Not connected", "Not connected", "Not connected", "Not connected"}},
      {"github linked beside google",
       AuthSession(AuthStatus::authenticated, s("Ana"), s("google"), {s("github")}, s("u-1"), s("ana@example.com")),
       "Ana | ana@example.com | PRO PLAN",
       {"Not connected", "Primary ana@example.com", "Not connected", "Connected", "Not connected"}},
      {"blank name and e-mail",
       AuthSession(AuthStatus::authenticated, s("  "), std::nullopt, {}, s("u-3"), s(" ")),
       "Local user | No email on this local session | PRO PLAN",
       {"Primary No email on this local session", "Not connected", "Not connected", "Not connected", "Not connected"}},
  };
  // The order must match the rows lists above, because the same index picks the id and its
  // expected text.
  const char* ids[] = {"email-sign-in", "google-sign-in", "microsoft-sign-in", "github-sign-in", "apple-sign-in"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty functions are passed for the two actions, as nothing is clicked on this card.
    AuthenticationProfileCardView card(snapshotOf(c.session), {}, {});
    // Name, e-mail and badge are joined into one string, so a single comparison covers all three
    // and a failure shows them together.
    EXPECT_EQ(QStringList({labelText(&card, "account-profile-name"), labelText(&card, "account-profile-email"),
                           texts(card.findChild<QWidget*>("account-profile-subscription")).join("")})
                  .join(" | "),
              QString::fromUtf8(c.profile));
    // The label carries the plus: no add icon beside it to read "+ +".
    for (auto* button : card.findChildren<QAbstractButton*>()) {
      if (button->text() == QLatin1String("+ Add Another Method")) {
        EXPECT_TRUE(button->icon().isNull());
      }
    }
    // Whoever is signed in, the avatar reads "ZT".
    EXPECT_EQ(texts(card.findChild<QWidget*>("account-profile-avatar")), QStringList{"ZT"});
    for (int i = 0; i < 5; ++i) {
      auto* row = card.findChild<SignInMethodRow*>(QStringLiteral("account-sign-in-method-") + ids[i]);
      // An ASSERT, not an EXPECT, since the lines below dereference the row.
      ASSERT_NE(row, nullptr) << ids[i];
      QString shown = row->statusText();
      // The detail is optional; a row without one must match its status word alone, with no
      // trailing space.
      if (row->detail()) shown += QLatin1Char(' ') + *row->detail();
      EXPECT_EQ(shown, c.rows[i]) << ids[i];
      // The expected colour follows from the expected text, so "Primary" and "Connected" are both
      // success. The comparison is between pointers to palette members, which checks the role of
      // the colour and holds whatever theme is active.
      const bool connected = c.rows[i] != QLatin1String("Not connected");
      EXPECT_EQ(row->statusColor(), connected ? &ZelkPalette::success : &ZelkPalette::textMuted) << ids[i];
    }
  }

  // The e-mail row leads with the address's initial; GitHub shows the
  // registry's shipped mark, Google (no mark shipped) its glyph.
  AuthenticationProfileCardView mia(
      snapshotOf(AuthSession(AuthStatus::authenticated, s("Mia"), std::nullopt, {}, s("u-2"), s("mia@example.com"))),
      {}, {});
  auto* emailRow = mia.findChild<SignInMethodRow*>("account-sign-in-method-email-sign-in");
  EXPECT_EQ(emailRow->label(), QStringLiteral("Email"));
  ASSERT_NE(emailRow->findChild<CompactAvatar*>(), nullptr);
  EXPECT_EQ(emailRow->findChild<CompactAvatar*>()->initials(), QStringLiteral("M"));
  // The accessible name spells out the address, because the single letter in the avatar says too
  // little when read aloud.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(emailRow->findChild<AccessibleImage*>())->text(QAccessible::Name),
            QStringLiteral("Email account mia@example.com"));
  // The GitHub mark cannot sit on a dark surface; the registry swaps it for a glyph.
  const ZelkThemeData previous = ZelkThemeContext::theme();
  // The theme context is shared by the whole process, so it is switched just long enough to build
  // each mark and then put back. Both marks are inspected after that, so each has to keep the
  // choice made under the theme it was built in.
  ZelkThemeContext::instance().apply(lightTheme(ZelkThemeVariant::zelkPurple));
  SignInProviderMark onLight(QStringLiteral("github-sign-in"), QStringLiteral("GitHub"), ZelkIcons::kCode);
  ZelkThemeContext::instance().apply(darkTheme(ZelkThemeVariant::zelkPurple));
  SignInProviderMark onDark(QStringLiteral("github-sign-in"), QStringLiteral("GitHub"), ZelkIcons::kCode);
  ZelkThemeContext::instance().apply(previous);
  // This has to be an ASSERT: without the brand logo the lookup on the following line would give
  // null.
  ASSERT_TRUE(onLight.showsBrandLogo());
  EXPECT_EQ(onLight.findChild<BrandLogo*>()->kind(), BrandLogo::Kind::raster);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(onLight.findChild<AccessibleImage*>())->text(QAccessible::Name),
            QStringLiteral("GitHub icon"));
  EXPECT_FALSE(onDark.showsBrandLogo());
  EXPECT_FALSE(mia.findChild<SignInMethodRow*>("account-sign-in-method-google-sign-in")
                   ->findChild<SignInProviderMark*>()
                   ->showsBrandLogo());
  EXPECT_EQ(mia.findChild<SignInMethodRow*>("account-sign-in-method-apple-sign-in")->label(),
            QStringLiteral("Apple ID"));

  // The text is trimmed, cut to two characters and upper-cased: " ab cd" becomes "ab cd", then
  // "ab", then "AB". Nothing left gives "?". The emoji takes two UTF-16 units but counts as one
  // character, so the x after it is kept; cutting at two units would drop it.
  const struct {
    const char* initials;
    const char* shown;
  } compact[] = {{"  ", "?"}, {"", "?"}, {" ab cd", "AB"}, {"z", "Z"}, {"\xF0\x9F\x98\x80xy", "\xF0\x9F\x98\x80X"}};
  for (const auto& c : compact) {
    EXPECT_EQ(CompactAvatar(QString::fromUtf8(c.initials), "label").initials(), QString::fromUtf8(c.shown))
        << c.initials;
  }
  const ProfileAvatar avatar{ProfileAvatarKind::initials, "ZT"};
  // Comparing the dumped string fixes the key names and the stored value at once. The JSON holds
  // the bare "initials", while toString puts the type name in front.
  EXPECT_EQ(avatar.toJson().dump(), R"({"kind":"initials","value":"ZT"})");
  EXPECT_EQ(toString(ProfileAvatarKind::initials), QStringLiteral("ProfileAvatarKind.initials"));

  // The two buttons run the owner's actions.
  int added = 0;
  int edited = 0;
  AuthenticationProfileCardView wired(
      snapshotOf(std::nullopt), [&] { ++added; }, [&] { ++edited; });
  // Every push button in the card is clicked once, so a count of 1 shows that exactly one button
  // runs each action.
  for (QPushButton* button : wired.findChildren<QPushButton*>()) button->click();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(edited, 1);
}

// The sign-in methods' status words read at 4.5:1 on every surface the
// card may stand on, in each theme; their dots keep the plain status colour.
TEST(AccountProfileCard, StatusWordsReadOnTheCardInEitherTheme) {
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  // This session yields all three status words at once: "Not connected" for e-mail, "Primary" for
  // Google and "Connected" for GitHub.
  AuthenticationProfileCardView card(
      snapshotOf(AuthSession(AuthStatus::authenticated, s("Ana"), s("google"), {s("github")}, s("u-1"),
                             s("ana@example.com"))),
      {}, {});
  // The labels are kept as pointers so their colour can be read again after each theme change. The
  // text beside them is used for failure messages.
  std::vector<std::pair<QString, AccountLabel*>> words;
  for (const char* id : {"email-sign-in", "google-sign-in", "github-sign-in"}) {
    auto* row = card.findChild<SignInMethodRow*>(QStringLiteral("account-sign-in-method-") + id);
    ASSERT_NE(row, nullptr) << id;
    auto* word = row->findChild<AccountLabel*>(QStringLiteral("account-sign-in-method-status"));
    ASSERT_NE(word, nullptr) << id;
    words.emplace_back(word->fullText(), word);
  }
  // Noted before the loop applies its own themes, so that a context which started without one is
  // returned to that state at the end.
  const bool themed = ZelkThemeContext::instance().hasTheme();
  for (const bool dark : {false, true}) {
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    for (const auto& [text, word] : words) {
      // The surfaces come from the palette just applied, and the card is not rebuilt between
      // themes. The labels therefore have to follow the theme change themselves, or their old
      // colour would be measured against new surfaces.
      for (const QColor& surface : textSurfaces(ZelkThemeContext::palette())) {
        EXPECT_GE(contrastRatio(word->color(), surface), 4.5)
            << text.toStdString() << (dark ? " dark on " : " light on ") << surface.name().toStdString();
      }
    }
  }
  if (!themed) ZelkThemeContext::instance().reset();
}

// The summary cards are built by free functions from a snapshot or a pair of callbacks, so each
// case makes new ones.
TEST(AccountSummaryCards, PlanCreditsAndQuickActions) {
  // The provider is left empty, which is how an e-mail sign-in is written.
  const AuthSession emailSession(AuthStatus::authenticated, QStringLiteral("Ana"), std::nullopt, {},
                                 QStringLiteral("u-1"), QStringLiteral("ana@example.com"));
  const AccountCloudSnapshot signedIn = snapshotOf(emailSession);
  QList<AccountCloudService> withoutEmail = signedIn.services();
  // The session stays authenticated and just the service entry goes. The badge must then read "Not
  // connected", so it depends on the service list as well as on the session.
  withoutEmail.removeIf([](const AccountCloudService& s) { return s.id == QLatin1String("email-sign-in"); });
  const struct {
    const char* name;
    AccountCloudSnapshot snapshot;
    const char* badge;
  } plans[] = {
      {"signed in by e-mail", signedIn, "Connected"},
      {"no e-mail service", signedIn.withServices(withoutEmail), "Not connected"},
      {"guest", snapshotOf(AuthSession::guest()), "Not connected"},
  };
  for (const auto& c : plans) {
    SCOPED_TRACE(c.name);
    // The function returns a raw pointer that the caller owns; the unique_ptr deletes the card at
    // the end of the pass.
    std::unique_ptr<DashboardCard> plan(planSummaryCard(c.snapshot));
    EXPECT_EQ(plan->findChild<ConnectionBadge*>()->text(), QString::fromUtf8(c.badge));
    EXPECT_TRUE(texts(plan.get()).contains(c.snapshot.statusLabel()));
    // The credits are fixed, whatever the account.
    std::unique_ptr<DashboardCard> credits(creditsCard());
    QStringList tiles;
    // Labels and values are joined in the order the tiles are found, so the comparison also covers
    // their order and their number.
    for (MetricTile* tile : credits->findChildren<MetricTile*>()) tiles << tile->label() + "=" + tile->value();
    EXPECT_EQ(tiles.join(", "), QStringLiteral("AI Credits=Unavailable, Render Credits=Unavailable, "
                                               "Cloud Storage=Local only, Team Seats=Unavailable"));
  }

  int backups = 0;
  int providers = 0;
  // Empty functions stand for an owner that offers no action; the rows must then be disabled
  // instead of accepting clicks that do nothing.
  const struct {
    const char* name;
    std::function<void()> ai;
    std::function<void()> backup;
    int expectBackups;
    int expectProviders;
  } actions[] = {
      {"with actions", [&] { ++providers; }, [&] { ++backups; }, 1, 1},
      {"without actions", {}, {}, 0, 0},
  };
  for (const auto& c : actions) {
    SCOPED_TRACE(c.name);
    // The counters are shared by the cases, so each one starts again from zero.
    backups = providers = 0;
    std::unique_ptr<DashboardCard> card(quickActionsCard(c.ai, c.backup));
    const QList<ActionRow*> rows = card->findChildren<ActionRow*>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("Sync Now"));
    for (ActionRow* row : rows) {
      // "Sync Now" is disabled in both cases. Testing c.ai alone is enough because a case sets
      // both functions or neither; a case with just one of them would need a check per row.
      const bool live = row->text() != QLatin1String("Sync Now") && c.ai;
      EXPECT_EQ(row->isEnabled(), live) << row->text().toStdString();
      EXPECT_EQ(row->leadingIcon(), live ? ZelkIcons::kArrowForward : ZelkIcons::kBlock);
      EXPECT_EQ(row->hasChevron(), live);
      // Disabled rows are clicked as well, so the counts below also show that such a click runs
      // nothing. With actions, three clicks give one backup and one provider call.
      QTest::mouseClick(row, Qt::LeftButton);
    }
    EXPECT_EQ(backups, c.expectBackups);
    EXPECT_EQ(providers, c.expectProviders);
  }
}

// The two cards differ in whether they have a tap action, and that alone decides role, focus and
// response.
TEST(AccountCardFrame, OnlyATappableCardIsOneButtonNamedByItsTitle) {
  int taps = 0;
  DashboardCard tappable({.title = "CLOUD", .subtitle = "Sub", .child = new QLabel("child"), .tap = [&] { ++taps; }});
  DashboardCard still({.title = "PLAN", .subtitle = "Sub", .child = new QLabel("child")});
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&tappable);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("CLOUD"));
  // Assistive technology presses the card through this interface and not with mouse events, so
  // both ways in are tried; together they give the two taps.
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::mouseClick(&tappable, Qt::LeftButton);
  EXPECT_EQ(taps, 2);
  EXPECT_NE(QAccessible::queryAccessibleInterface(&still)->role(), QAccessible::Button);
  // A card that cannot be activated must not be a stop for the keyboard.
  EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(&still, Qt::LeftButton);
  EXPECT_EQ(taps, 2);
}

TEST(AccountCardFrame, AFixedHeightCardScrollsAndAFreeOneGrows) {
  // Each call makes a new widget, because a widget can have just one parent and both cards need
  // tall content.
  const auto tall = [] {
    auto* content = new QWidget();
    content->setFixedHeight(600);
    return content;
  };
  DashboardCard scrolling({.title = "ROW", .subtitle = "Sub", .child = tall(), .scroll = true});
  scrolling.setFixedSize(300, 200);
  scrolling.show();
  // The scroll range is worked out during layout, so the card has to be on screen before it is
  // read.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrolling));
  auto* area = scrolling.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // The card is 200 high, so at least 400 of the 600 pixels of content are out of view. The limit
  // of 300 leaves room for style differences.
  EXPECT_GT(area->verticalScrollBar()->maximum(), 300);
  DashboardCard growing({.title = "ROW", .subtitle = "Sub", .child = tall()});
  EXPECT_EQ(growing.findChild<QScrollArea*>(), nullptr);
  // The card asks for more than its content's 600 pixels because its title and subtitle need space
  // too. A size hint can be read without showing the widget.
  EXPECT_GT(growing.sizeHint().height(), 600);
}

TEST(AccountAnnouncer, WidgetAnnouncerDescribesTheWidget) {
  // Declared before the announcer, which is given its address, so it is destroyed after it.
  QWidget screen;
  WidgetAnnouncer announcer(&screen);
  announcer.announce(QStringLiteral("Billing tab selected"));
  EXPECT_EQ(screen.accessibleDescription(), QStringLiteral("Billing tab selected"));
}

}  // namespace
}  // namespace zelk::account
