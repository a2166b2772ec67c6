/*
 * Keeps the stack of open pages and turns each requested location into a page. go(), push() and
 * refresh() all pass through resolve(), which repeats the top-level redirect, the route match and
 * the route's own redirect until a location stays, or yields a failure page that goes on the stack
 * like any other. locationChanged is emitted once the stack has its new content, so a listener can
 * read currentPage() at once.
 */
#include "app/router/app_router.h"

#include "app/router/route_location.h"
#include "app/router/router_refresh.h"
#include "core/errors.h"

namespace zelk {

namespace {

// The path parameters stay empty here; resolve() fills them in once a route pattern has matched.
RouterState stateOf(const RouteLocation& location) {
  return RouterState{location.text(), location.path(), {}, location.queryParameters()};
}

QString chainText(const QStringList& chain) { return chain.join(QStringLiteral(" → ")); }

}  // namespace

AppRouter::AppRouter(AppRouterConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
  if (m_config.refresh != nullptr) {
    connect(m_config.refresh, &RouterRefresh::refreshRequested, this, &AppRouter::refresh);
  }
}

AppRouter::~AppRouter() {
  // Reverse order lets an action rely on whatever was registered before it.
  for (auto action = m_disposeActions.rbegin(); action != m_disposeActions.rend(); ++action) (*action)();
}

void AppRouter::start() {
  if (!m_pages.empty()) return;
  go(m_config.initialLocation);
}

void AppRouter::go(const QString& location) {
  // Resolved before the stack is cleared, since `location` may refer to text held by a page that
  // clear() destroys.
  RouterPage page = resolve(location);
  m_pages.clear();
  m_pages.push_back(std::move(page));
  Q_EMIT locationChanged();
}

void AppRouter::push(const QString& location) {
  m_pages.push_back(resolve(location));
  Q_EMIT locationChanged();
}

bool AppRouter::canPop() const { return m_pages.size() > 1; }

void AppRouter::pop() {
  if (!canPop()) throw StateError(QStringLiteral("There is no page to pop"));
  m_pages.pop_back();
  Q_EMIT locationChanged();
}

void AppRouter::refresh() {
  if (m_pages.empty()) return;
  const RouterPage& current = m_pages.back();
  RouterPage page = resolve(current.state.location);
  // The page id is left out of the comparison: resolve() gives out a new one each time, so
  // comparing it would make every refresh replace the stack.
  if (page.state.location == current.state.location && page.routeIndex == current.routeIndex &&
      page.error == current.error) {
    return;
  }
  m_pages.clear();
  m_pages.push_back(std::move(page));
  Q_EMIT locationChanged();
}

std::optional<QString> AppRouter::currentLocation() const {
  const RouterPage* page = currentPage();
  if (page == nullptr || page->isFailure()) return std::nullopt;
  return page->state.location;
}

const RouterPage* AppRouter::currentPage() const { return m_pages.empty() ? nullptr : &m_pages.back(); }

void AppRouter::addDisposeAction(std::function<void()> action) { m_disposeActions.push_back(std::move(action)); }

// Shows the error under the given location; routeIndex keeps its default, as no route is attached.
RouterPage AppRouter::failure(const QString& location, const QString& error) {
  RouterPage page;
  page.id = m_nextPageId++;
  page.state = stateOf(RouteLocation::parse(location));
  page.error = error;
  return page;
}

// Follows redirects until a location stays: first the top-level redirect,
// then the redirect of the matched route. A redirect to the location being
// opened ends the chain; one that comes back to an earlier location, or more
// than the limit, ends on the failure page.
RouterPage AppRouter::resolve(const QString& requested) {
  QString current = RouteLocation::parse(requested).text();
  QStringList chain{current};
  const auto follow = [&](const QString& target) -> std::optional<RouterPage> {
    const QString next = RouteLocation::parse(target).text();
    chain << next;
    // indexOf() finds the first occurrence, so a repeat shows as an index before the last: in the
    // chain /a, /b, /a the new /a is found at 0, which is below 2.
    if (chain.indexOf(next) < chain.size() - 1) {
      return failure(requested, QStringLiteral("Redirect loop: ") + chainText(chain));
    }
    // The chain also holds the starting location, so its size less one is the number of redirects:
    // with a limit of 5 the sixth one fails.
    if (chain.size() - 1 > m_config.redirectLimit) {
      return failure(requested, QStringLiteral("Too many redirects (more than %1): ").arg(m_config.redirectLimit) +
                                    chainText(chain));
    }
    current = next;
    return std::nullopt;
  };

  for (;;) {
    const RouteLocation location = RouteLocation::parse(current);
    RouterState state = stateOf(location);
    if (m_config.redirect) {
      const std::optional<QString> target = m_config.redirect(state);
      // Both sides are compared as parsed text, so a target that parses to the same text counts as
      // staying.
      if (target && RouteLocation::parse(*target).text() != current) {
        if (auto failed = follow(*target)) return *failed;
        continue;
      }
    }
    int index = -1;
    for (int i = 0; i < static_cast<int>(m_config.routes.size()); ++i) {
      if (auto parameters = m_config.routes[i].pattern.match(location.path())) {
        state.pathParameters = *parameters;
        index = i;
        break;
      }
    }
    if (index < 0) return failure(current, QStringLiteral("No route for ") + current);
    const AppRoute& route = m_config.routes[index];
    if (route.redirect) {
      const std::optional<QString> target = route.redirect(state);
      if (target && RouteLocation::parse(*target).text() != current) {
        if (auto failed = follow(*target)) return *failed;
        continue;
      }
    }
    RouterPage page;
    page.id = m_nextPageId++;
    page.state = std::move(state);
    page.routeIndex = index;
    return page;
  }
}

}  // namespace zelk
