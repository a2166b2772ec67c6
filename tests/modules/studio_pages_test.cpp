/*
 * Checks the studio's member registry and the two pages that show the sample studio. The registry
 * tests add names through addMember and then compare the member list with the audit log, with a
 * fake clock supplying the times. The page test sends a real router and view to both routes and
 * reads the labels found there. The registry is built around the caller's clock, so a clock has to
 * be declared before the registry that uses it.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "core/enterprise/studio_registry.h"
#include "design_system/zelk_app_bar.h"
#include "support/fake_clock.h"

namespace zelk::enterprise {
namespace {

// One attempt to add a member. The seeded names go in first through registryWith, name is passed
// exactly as typed, and membersAfter is the entire expected list in order, seeded names included.
struct AddMemberCase {
  const char* label;
  QStringList seeded;
  QString name;
  bool accepted;
  QStringList membersAfter;
};

// Seeds through addMember itself, so each seeded name also leaves an event in the audit log. The
// test advances the clock after this returns and expects the new time in the log, so the caller's
// clock must outlive the registry.
StudioRegistry registryWith(const testing::FakeClock& clock, const QStringList& names) {
  StudioRegistry registry(DemoStudio::sample(), clock);
  for (const QString& name : names) registry.addMember(name);
  return registry;
}

TEST(StudioRegistryTest, AddMemberTrimsRefusesDuplicatesAndAuditsEveryAttempt) {
  // The duplicate check is case sensitive: "Alice" is accepted beside "alice".
  const QStringList sample{"alice", "bob", "carol"};
  const std::vector<AddMemberCase> cases{
      {"padded name added trimmed", {}, "  dana  ", true, {"dana"}},
      {"same name again", {"dana"}, "dana", false, {"dana"}},
      {"same name again padded", {"dana"}, " dana\t", false, {"dana"}},
      {"empty name", {}, "", false, {}},
      {"blank name", {}, "   ", false, {}},
      {"sample duplicate", sample, "alice", false, sample},
      {"case differs", sample, "Alice", true, sample + QStringList{"Alice"}},
  };
  for (const AddMemberCase& c : cases) {
    SCOPED_TRACE(c.label);
    testing::FakeClock clock;
    StudioRegistry registry = registryWith(clock, c.seeded);
    // The seeding has already filled part of the log, three events for the sample names, so the
    // test compares growth rather than an absolute count.
    const std::size_t eventsBefore = registry.auditLog().events().size();
    // Moves time on after seeding, so that an event stamped with the earlier time would be noticed
    // below.
    clock.advanceMilliseconds(1500);
    EXPECT_EQ(registry.addMember(c.name), c.accepted);
    QStringList members;
    for (const TeamMember& member : registry.members()) members << member.name;
    EXPECT_EQ(members, c.membersAfter);
    // Exactly one event per attempt, whether it was accepted or refused.
    ASSERT_EQ(registry.auditLog().events().size(), eventsBefore + 1);
    const AuditEvent& last = registry.auditLog().events().back();
    EXPECT_EQ(last.accepted, c.accepted);
    // The log keeps the name as typed: "  dana  " stays padded there, while the member list holds
    // "dana".
    EXPECT_EQ(last.name, c.name);
    EXPECT_EQ(last.atUtc, clock.nowUtc());
  }
}

TEST(StudioRegistryTest, AuditLogKeepsTheLatestTwoHundredEvents) {
  testing::FakeClock clock;
  StudioRegistry registry(DemoStudio::sample(), clock);
  // Every odd attempt repeats the name before it and is refused.
  for (int i = 0; i < 205; ++i) registry.addMember(QStringLiteral("m%1").arg(i - i % 2));
  const auto& events = registry.auditLog().events();
  // 205 attempts are five more than the log holds, so those for i = 0 to 4 have dropped out. The
  // oldest one left is i = 5, which repeated m4 and was refused; the newest is i = 204, accepted
  // as m204.
  ASSERT_EQ(events.size(), 200U);
  EXPECT_EQ(events.front().name, QStringLiteral("m4"));
  EXPECT_FALSE(events.front().accepted);
  EXPECT_EQ(events.back().name, QStringLiteral("m204"));
}

TEST(StudioRegistryTest, SampleRegistryHoldsThreeMembersAndEvents) {
  const StudioRegistry& registry = DemoStudio::registry();
  EXPECT_EQ(registry.studio().name, QStringLiteral("Zelk Studio"));
  EXPECT_EQ(registry.studio().plan, QStringLiteral("enterprise"));
  // An ASSERT, because the next line reads index 2.
  ASSERT_EQ(registry.members().size(), 3U);
  EXPECT_EQ(registry.members()[2].name, QStringLiteral("carol"));
  EXPECT_EQ(registry.auditLog().events().size(), 3U);
}

// Takes the text of all labels on the page, hidden ones included. The current page must not be
// null, which the callers assert beforehand.
QStringList studioPageTexts(RouterView& view) {
  QStringList texts;
  for (const QLabel* label : view.currentPageWidget()->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

TEST(StudioPagesTest, BothRoutesShowTheSampleStudioAsWholePages) {
  AppRouterConfig config;
  // No context is passed, so both studio routes have to work without a provider container.
  config.routes = appRoutes();
  config.initialLocation = QStringLiteral("/about");
  AppRouter router(std::move(config));
  // Declared after the router and so destroyed before it; the view needs no detaching at the end.
  RouterView view;
  view.setRouter(&router);

  router.go(QStringLiteral("/enterprise-studio"));
  ASSERT_NE(view.currentPageWidget(), nullptr);
  // The cast tests the page itself, whereas findChild further down looks at its descendants alone.
  EXPECT_EQ(qobject_cast<NotBuiltYetPage*>(view.currentPageWidget()), nullptr);
  EXPECT_EQ(view.currentPageWidget()->findChild<ZelkAppBar*>(), nullptr) << "no app bar, no shell";
  // A whole-list comparison: this page may show no label besides these two.
  EXPECT_EQ(studioPageTexts(view), (QStringList{"Zelk Studio", "Plan: enterprise"}));

  router.go(QStringLiteral("/studio-command-center"));
  ASSERT_NE(view.currentPageWidget(), nullptr);
  EXPECT_EQ(view.currentPageWidget()->findChild<NotBuiltYetPage*>(), nullptr);
  const QStringList texts = studioPageTexts(view);
  for (const char* expected : {"STUDIO COMMAND CENTER", "Zelk Studio", "Plan: enterprise", "AI Agents", "Agents: 2",
                               "Running: 0", "Tasks: 0", "Workspace: Overview"}) {
    EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
  }
}

}  // namespace
}  // namespace zelk::enterprise
