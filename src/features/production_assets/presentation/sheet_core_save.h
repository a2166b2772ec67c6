#pragma once
// How a design sheet stores one of its asset's core values: a refusal is
// shown and nothing is written; without an open project nothing happens;
// otherwise `write` runs on the open database with the project clock's time
// once the owner passes the fold's gate (at once while it is open; else
// later, the window turning meanwhile, after the earlier writes of the same
// value) and a failure is shown after `failurePrefix`. Whether or not the
// write succeeded, `refresh` runs then, so every view of the asset reads the stored
// values again; the poster text whose commit this is keeps a refused or
// failed value, marked not saved. Notices go to the host of `anchor` (a view
// outside the canvas's graphics proxy), if there is one.
//
// The value is named `target` as the session names held edits, and `base`
// is what it stores now: the text's typing is journaled under that name
// (asked for by the text, nothing is written then), a stored value takes its
// entry back, and a value whose write failed is held by the session, to be
// written again by the close, once its text goes.
#include "core/time/date_time.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelk {

class ProjectDatabase;
class ProviderContainer;

struct SheetCoreEdit {
  QString target;
  std::optional<QString> base;
  QString text;
};

void saveSheetCore(ProviderContainer& providers, QWidget* anchor, const SheetCoreEdit& edit,
                   const std::optional<QString>& refusal, const QString& failurePrefix,
                   std::function<void(ProjectDatabase&, const DateTime&)> write,
                   std::function<void(const QString& projectId)> refresh);

}  // namespace zelk
