/*
 * Pairs a read with an import for faction banners and for era pictures, so that one picture slot
 * can serve both without knowing which it has. Each import builds an importer from the session it
 * is given and a time source, then hands it to a coroutine that owns it until the copy is done.
 */
#include "features/bible/presentation/world_poster_images.h"

#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "features/bible/application/bible_image_importer.h"

namespace zelk {

namespace {

// The importer is held by the task, which outlives the call that made it.
QCoro::Task<QString> runImport(BibleImageImporter importer, QString id, QString path) {
  co_return co_await importer.importFromFile(std::move(id), std::move(path));
}

// The clock is looked up once but asked for the time on each call, so it must outlive the returned
// function.
BibleImageImporter::Micros microsOf(ProviderContainer& providers) {
  const Clock* clock = providers.read(projectClockProvider);
  return [clock] { return clock->nowUtc().microsecondsSinceEpoch(); };
}

}  // namespace

// The import keeps a reference to the container and uses it at every call, so the container must
// outlive these operations.
WorldPosterImageOperations WorldPosterImageOperations::faction(ProviderContainer& providers) {
  return {[](std::shared_ptr<ProjectSession> session, QString id) {
            return FactionImageCard::read(std::move(session), std::move(id));
          },
          [&providers](std::shared_ptr<ProjectSession> session, QString id, QString path) {
            return runImport(FactionImageImporter(std::move(session), microsOf(providers)), std::move(id),
                             std::move(path));
          }};
}

WorldPosterImageOperations WorldPosterImageOperations::era(ProviderContainer& providers) {
  return {[](std::shared_ptr<ProjectSession> session, QString id) {
            return TimelineEraImageCard::read(std::move(session), std::move(id));
          },
          [&providers](std::shared_ptr<ProjectSession> session, QString id, QString path) {
            return runImport(TimelineEraImageImporter(std::move(session), microsOf(providers)), std::move(id),
                             std::move(path));
          }};
}

}  // namespace zelk
