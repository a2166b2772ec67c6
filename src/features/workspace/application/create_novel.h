#pragma once
#include <QString>

namespace zelk {

class ProjectDatabase;

// Writes a new novel of the project in one transaction: its `assets` row
// (type story), its story row, "Chapter 1" and in it "Scene 1". Returns the
// story's id. A blank title is refused with an ArgumentError; a failed write
// leaves none of the rows.
QString createNovelWithFirstChapter(ProjectDatabase& database, const QString& projectId, const QString& title);

}  // namespace zelk
