#pragma once
#include <memory>

class QWidget;

namespace zelk {

class ProjectSession;
class ProviderContainer;

// The top bar's project search: the sheet over a new launcher on the
// session's database; a faction hit is selected as a faction of the
// project. Returns at once; the sheet lives until the user closes it.
void openProjectSearch(QWidget* context, ProviderContainer& providers, std::shared_ptr<ProjectSession> session);

}  // namespace zelk
