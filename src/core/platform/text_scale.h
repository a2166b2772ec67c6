#pragma once
// The user's text scale factor: how much larger than normal the app's text
// is drawn. Screens read it to pick layouts that still fit scaled text.
#include "core/platform/preferences.h"
#include "core/state/provider.h"

#include <memory>

namespace zelk {

// The per-user preference store; the app puts in its real one, tests may
// give a fake. Without one every preference takes its default.
inline const Provider<std::shared_ptr<Preferences>> userPreferencesProvider{
    "userPreferencesProvider", [](Ref) { return std::shared_ptr<Preferences>(); }};

inline const QString kTextScaleFactorKey = QStringLiteral("appearance.text_scale");

// The stored factor, or 1 when there is none or it is not a finite number
// above 0.
double textScaleFactorFrom(const Preferences* preferences);

inline const Provider<double> textScaleFactorProvider{
    "textScaleFactorProvider", [](Ref ref) { return textScaleFactorFrom(ref.watch(userPreferencesProvider).get()); }};

}  // namespace zelk
