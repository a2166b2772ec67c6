/*
 * Checks workflow validation, dependency planning and the template registry on small definitions
 * built by the helpers below. The validation service returns its findings as a list of issues,
 * while the resolver returns a plan or throws. The service reports the resolver's kinds of
 * failure, a cycle or an unknown step, as one issue after the per-step ones. Exact texts and
 * orders are compared, so a change of wording or of the rule between equally ready steps fails
 * here.
 */
#include "support/growth_ratio.h"
#include "workflow/workflow_dependency_resolver.h"
#include "workflow/workflow_template_registry.h"
#include "workflow/workflow_validation_service.h"

namespace zelk {
namespace {

// The default command is the one most tests register as known, so a step that names only its id
// and dependencies raises no command issue.
WorkflowStep step(const QString& id, QStringList dependencies = {}, const QString& command = "manual.noop") {
  return WorkflowStep{id, command, std::move(dependencies), {}};
}

// No permissions are allowed by default, so a command that needs some is reported unless the test
// grants them.
WorkflowDefinition definition(std::vector<WorkflowStep> steps, std::set<QString> allowed = {}) {
  WorkflowDefinition result;
  result.name = "Pipeline";
  result.steps = std::move(steps);
  result.policy.allowedPermissions = std::move(allowed);
  return result;
}

// Compares issues by their full text, which covers code, step and message in one list.
QStringList texts(const std::vector<WorkflowValidationIssue>& issues) {
  QStringList result;
  for (const auto& issue : issues) result.append(issue.toString());
  return result;
}

struct ValidationCase {
  const char* label;
  WorkflowDefinition definition;
  std::set<QString> knownCommands;
  QStringList expected;
};

// Each repeat after the first is reported, so three steps named "a" give two issues. The
// permission text names the whole requirement, not just the missing part: with storage allowed and
// network missing it still lists both.
TEST(WorkflowValidation, ReportsEachFaultWithItsExactText) {
  const std::set<QString> noop = {"manual.noop"};
  const std::vector<ValidationCase> cases = {
      {"valid", definition({step("a"), step("b"), step("c", {"a"})}), noop, {}},
      {"duplicate step ids", definition({step("a"), step("b"), step("a"), step("a")}), noop,
       {R"([unique_step_ids] @a duplicate step id "a")", R"([unique_step_ids] @a duplicate step id "a")"}},
      {"no known commands", definition({step("a"), step("b")}), {},
       {R"([known_commands] @a unknown command "manual.noop")",
        R"([known_commands] @b unknown command "manual.noop")"}},
      {"incompatible permission", definition({step("a", {}, "export.run")}, {"storage"}), {"export.run"},
       {R"([permission_compatibility] @a "export.run" requires [network, storage] beyond policy [storage])"}},
      {"permission within policy", definition({step("a", {}, "export.run")}, {"network", "storage", "ui"}),
       {"export.run"}, {}},
      {"cycle", definition({step("a", {"b"}), step("b", {"a"})}), noop,
       {"[acyclic_dependencies] WorkflowCycleException: dependency cycle through [a, b]"}},
      {"unknown dependency", definition({step("a", {"x"})}), noop,
       {R"([unknown_dependency] @a UnknownStepReference: step "a" depends on unknown "x")"}},
      // Several unknown dependencies: only the first, by step then by dependency.
      {"several unknown dependencies", definition({step("a", {"b", "x", "y"}), step("b", {"z"})}), noop,
       {R"([unknown_dependency] @a UnknownStepReference: step "a" depends on unknown "x")"}},
      // An unknown dependency wins over a cycle, even one among earlier steps.
      {"unknown dependency beside a cycle", definition({step("c", {"d"}), step("d", {"c"}), step("e", {"z"})}), noop,
       {R"([unknown_dependency] @e UnknownStepReference: step "e" depends on unknown "z")"}},
      {"per-step issues in step order, dependency fault last",
       definition({step("b", {"b"}, "nope"), step("a", {}, "export.run"), step("a")}), {"manual.noop", "export.run"},
       {R"([known_commands] @b unknown command "nope")",
        R"([permission_compatibility] @a "export.run" requires [network, storage] beyond policy [])",
        R"([unique_step_ids] @a duplicate step id "a")",
        "[acyclic_dependencies] WorkflowCycleException: dependency cycle through [b]"}},
  };
  for (const auto& c : cases) {
    // The permissions are given as storage, network, but the expected texts list network first:
    // the order of declaration does not reach the message.
    const WorkflowValidationService service(c.knownCommands, {{"export.run", {"storage", "network"}}});
    EXPECT_EQ(texts(service.validate(c.definition)), c.expected) << c.label;
  }
}

TEST(WorkflowValidation, IssuesCarryCodeMessageAndStep) {
  const WorkflowValidationService service({"manual.noop"}, {});
  // The repeated "b" has the same dependencies as the first, so the cycle between a and b remains
  // beside the duplicate and both issues must appear.
  const auto issues = service.validate(definition({step("a", {"b"}), step("b", {"a"}), step("b", {"a"})}));
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0], (WorkflowValidationIssue{"unique_step_ids", R"(duplicate step id "b")", QString("b")}));
  EXPECT_EQ(issues[1].code, "acyclic_dependencies");
  // A cycle belongs to several steps, so the issue names none; the ids are in its message.
  EXPECT_FALSE(issues[1].stepId.has_value());
}

TEST(WorkflowDependencyResolver, OrdersReadyStepsInDefinitionOrder) {
  const auto plan = WorkflowDependencyResolver().plan(
      definition({step("d", {"c"}), step("c"), step("b", {"a"}), step("a")}));
  // At first c and a are ready, and c is declared earlier. Planning c frees d, which stands before
  // a in the list and so comes next; then a, and last b, which waited for it.
  EXPECT_EQ(plan.order, QStringList({"c", "d", "a", "b"}));
  EXPECT_EQ(plan.dependencies, (std::map<QString, QStringList>{{"a", {}}, {"b", {"a"}}, {"c", {}}, {"d", {"c"}}}));

  const auto plain = WorkflowDependencyResolver().plan(definition({step("z"), step("m"), step("a")}));
  // Without dependencies the order is that of the definition, not that of the ids.
  EXPECT_EQ(plain.order, QStringList({"z", "m", "a"}));
}

TEST(WorkflowDependencyResolver, RepeatedIdIsPlannedOnceWithItsLastDependencies) {
  // The second "a" replaces the dependencies of the first but not its place. With the first set, a
  // would have to wait for b and the order would be b, a.
  const auto plan = WorkflowDependencyResolver().plan(definition({step("a", {"b"}), step("b"), step("a")}));
  EXPECT_EQ(plan.order, QStringList({"a", "b"}));
  EXPECT_EQ(plan.dependencies.at("a"), QStringList());
}

TEST(WorkflowDependencyResolver, FindsTheCycleThatBlocksThePlan) {
  struct CycleCase {
    const char* label;
    std::vector<WorkflowStep> steps;
    QStringList cycle;
  };
  // The reported cycle leaves out steps that only lead into it: from a to b to c and back to b
  // gives [b, c]. Where c depends on both b and a, the walk takes the smaller a, although b is
  // listed first, and closes as [a, b, c].
  const std::vector<CycleCase> cases = {
      {"two steps", {step("a", {"b"}), step("b", {"a"})}, {"a", "b"}},
      {"self dependency", {step("a", {"a"})}, {"a"}},
      {"walk enters the cycle", {step("a", {"b"}), step("b", {"c"}), step("c", {"b"})}, {"b", "c"}},
      {"closes at the smallest step on the path", {step("a", {"b"}), step("b", {"c"}), step("c", {"b", "a"})},
       {"a", "b", "c"}},
      // c also depends on the planned step a; a is not part of the cycle.
      {"planned dependencies are not followed", {step("a"), step("c", {"a", "x"}), step("x", {"c"})}, {"c", "x"}},
  };
  for (const auto& c : cases) {
    try {
      WorkflowDependencyResolver().plan(definition(c.steps));
      // Reached only if plan() returns; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << c.label << ": no cycle reported";
    } catch (const WorkflowCycleException& error) {
      EXPECT_EQ(error.cycle(), c.cycle) << c.label;
    }
  }
}

TEST(WorkflowDependencyResolver, LongChainsKeepTheirOrderAndCycles) {
  constexpr int kSteps = 20'000;
  // Padded to five digits so that text order equals number order. Unpadded, s10 would sort before
  // s2.
  const auto id = [](int i) { return QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0')); };

  // Declared in reverse: every step waits for the one declared after it.
  std::vector<WorkflowStep> reversed;
  QStringList expectedOrder;
  // The list runs from s19999 down to s00000, and only the last entry is ready at the start. Each
  // planned step frees the one just before it in the list, so the plan is the exact reverse.
  for (int i = kSteps - 1; i >= 0; --i) reversed.push_back(step(id(i), i > 0 ? QStringList{id(i - 1)} : QStringList{}));
  for (int i = 0; i < kSteps; ++i) expectedOrder.append(id(i));
  const WorkflowValidationService service({"manual.noop"}, {});
  EXPECT_TRUE(service.validate(definition(reversed)).empty());
  EXPECT_EQ(WorkflowDependencyResolver().plan(definition(reversed)).order, expectedOrder);

  // Repeated dependencies count once; a ready step later in the list waits
  // for an earlier one that becomes ready first.
  const auto fan = WorkflowDependencyResolver().plan(
      definition({step("late", {"x", "x"}), step("early", {"x"}), step("x")}));
  EXPECT_EQ(fan.order, QStringList({"x", "late", "early"}));

  // Closing the chain into one long cycle: the walk runs from the smallest
  // id through every step.
  reversed.back().dependencies = {id(kSteps - 1)};
  try {
    WorkflowDependencyResolver().plan(definition(reversed));
    ADD_FAILURE() << "no cycle reported";
  } catch (const WorkflowCycleException& error) {
    // The walk follows dependencies: s00000 leads to s19999, then down by one each time to s00001,
    // which depends on s00000 again. The size is asserted first because the next lines index into
    // the cycle.
    ASSERT_EQ(error.cycle().size(), kSteps);
    EXPECT_EQ(error.cycle().front(), id(0));
    EXPECT_EQ(error.cycle()[1], id(kSteps - 1));
    EXPECT_EQ(error.cycle().back(), id(1));
  }
}

// Validating a chain four times as long takes less than eight times as long
// in the same run: a search for the next ready step from the start of the
// list would give about sixteen.
TEST(WorkflowValidation, TimeGrowsAsNLogNWithTheChain) {
  // The ids need no padding here, as only uniqueness matters and no order is checked.
  const auto reversedChain = [](int steps) {
    std::vector<WorkflowStep> chain;
    for (int i = steps - 1; i >= 0; --i) {
      chain.push_back(step(QStringLiteral("s%1").arg(i), i > 0 ? QStringList{QStringLiteral("s%1").arg(i - 1)}
                                                               : QStringList{}));
    }
    return definition(std::move(chain));
  };
  // Both definitions are built before the measurement, so the timed functions contain validation
  // alone.
  const WorkflowDefinition small = reversedChain(5'000);
  const WorkflowDefinition large = reversedChain(20'000);
  const WorkflowValidationService service({"manual.noop"}, {});
  const double ratio = testing::growthRatio([&] { EXPECT_TRUE(service.validate(small).empty()); },
                                            [&] { EXPECT_TRUE(service.validate(large).empty()); }, 5);
  // For n log n the expected ratio is about 4 * 14.3 / 12.3, or 4.7, which leaves room for noise
  // below the limit.
  EXPECT_LT(ratio, 8.0);
}

TEST(WorkflowTemplateRegistry, ListsKeysInTextOrderAndInstantiatesWithAnEmptyPolicy) {
  EXPECT_TRUE(WorkflowTemplateRegistry().templateIds().isEmpty());
  try {
    WorkflowTemplateRegistry().instantiate("x", 1);
    ADD_FAILURE() << "no failure for a missing template";
  } catch (const WorkflowTemplateNotFound& error) {
    // The message carries the template id alone, without the version that was asked for.
    EXPECT_EQ(error.toString(), "WorkflowTemplateNotFound: x");
    EXPECT_EQ(error.templateId(), "x");
  }

  // Given a permission and, below, an input, so that their absence from the instantiated copy
  // means something.
  WorkflowDefinition exporter = definition({step("render"), step("pack", {"render"})}, {"storage"});
  exporter.name = "Export";
  exporter.version = 9;
  exporter.inputs = {"scene"};
  // The keys join id and version with "@", the form under which instantiate() finds an entry.
  const WorkflowTemplateRegistry registry({{"export@9", exporter}, {"export@10", exporter}, {"backup@2", {}}});
  // Sorted as text, not by version number: "export@10" comes before "export@9" because "1" sorts
  // before "9".
  EXPECT_EQ(registry.templateIds(), QStringList({"backup@2", "export@10", "export@9"}));

  const WorkflowDefinition made = registry.instantiate("export", 9);
  EXPECT_EQ(made.name, "Export");
  EXPECT_EQ(made.version, 9);
  EXPECT_EQ(made.steps, exporter.steps);
  // Name, version and steps are taken over from the template, but its storage permission and its
  // "scene" input are not. A caller must set both on the new definition.
  EXPECT_TRUE(made.policy.allowedPermissions.empty());
  EXPECT_TRUE(made.inputs.isEmpty());
  // A known id is not enough: version 3 has no entry, and no other version is used in its place.
  EXPECT_THROW(registry.instantiate("export", 3), WorkflowTemplateNotFound);
}

}  // namespace
}  // namespace zelk
