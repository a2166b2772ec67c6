#pragma once
// The builders of the catalogue's studio modules whose screens live in the
// workflow, release, creator and marketplace features.
#include "app/modules/module_catalog_entry.h"

namespace zelk {

// What the workflow and automation callbacks say while rules have no storage.
inline const QString kAutomationNotConnectedNotice =
    QStringLiteral("Automation rules are not saved yet: storage not connected.");

// What the workflow editor's save says while workflows have no storage.
inline const QString kWorkflowNotConnectedNotice =
    QStringLiteral("Workflows are not saved yet: storage not connected.");

// The builder of the module `id`; an empty builder for an id it does not know.
ModuleScreenBuilder studioModuleScreen(const char* id);

}  // namespace zelk
