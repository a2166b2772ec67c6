#pragma once
// What a platform the app runs on may lack; checked before actions that need
// a local file system.
#include <QString>

namespace zelk {

enum class PlatformCapability { localFileSystem, projectSqliteDatabase, readOnlySqlite };

// "localFileSystem", ...
QString name(PlatformCapability capability);
// "PlatformCapability.<name>".
QString toString(PlatformCapability capability);
// As refusal texts name it: "Local file system", ...
QString label(PlatformCapability capability);

}  // namespace zelk
