// Generated headers are included by every DAO and feature that touches a
// table, so they must stay light: this file fails to compile if one pulls in
// SQLite, the JSON library or Qt Widgets. (Tests use their own precompiled
// header, which holds none of them.)
#include "database/project/tables/assets.h"
#include "database/project/tables/project_metadata.h"
#include "database/project/tables/project_tables.h"
#include "sql_fixtures/keywords.h"

#if defined(SQLITE3_H) || defined(SQLITE_VERSION)
#error "a generated header includes sqlite3.h"
#endif
#if defined(INCLUDE_NLOHMANN_JSON_HPP_) || defined(INCLUDE_NLOHMANN_JSON_FWD_HPP_)
#error "a generated header includes the JSON library"
#endif
#if defined(QWIDGET_H) || defined(QTWIDGETS_GLOBAL_H)
#error "a generated header includes Qt Widgets"
#endif
