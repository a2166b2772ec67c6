/*
 * Pins the exact text that toString gives for three workflow trigger types: the type name, a dot,
 * then the enumerator.
 */
#include "automation/automation_rule.h"

namespace zelk {
namespace {

TEST(AutomationRule, TriggerTypesHaveTheirTextForms) {
  EXPECT_EQ(toString(WorkflowTriggerType::projectEvent), "WorkflowTriggerType.projectEvent");
  EXPECT_EQ(toString(WorkflowTriggerType::assetEvent), "WorkflowTriggerType.assetEvent");
  EXPECT_EQ(toString(WorkflowTriggerType::jobEvent), "WorkflowTriggerType.jobEvent");
}

}  // namespace
}  // namespace zelk
