#pragma once
// What the app does with the project store when it starts after a crash:
// it loads the registry (which finishes interrupted imports, moves and
// creations), then opens and closes every registered project (which takes
// the session lock, finishes an interrupted restore, migrates the database
// and settles an interrupted novel import) and reads the project's draft
// journal.
#include <QString>

#include <map>

namespace zelk {
class Clock;
}

namespace zelk::testing {

// One line per step: "registry" and "open <id>" map to "ok" or the error,
// "drafts <id>" to the pending entries.
using NextStartReport = std::map<QString, QString>;

NextStartReport runNextStart(const QString& projectsRoot, const Clock& clock);

}  // namespace zelk::testing
