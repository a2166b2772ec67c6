/*
 * Stores a clip's old and new start with its duration, and writes one of the two starts through
 * the timeline service. A command comes from a finished drag or from a stored record; the registry
 * gets a factory for the latter. Both directions go through apply, which checks the timing before
 * the service is called. The keys written by payload must stay those that fromRecord reads, or
 * stored moves can no longer be rebuilt.
 */
#include "features/story/application/move_timeline_clip_command.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "features/story/application/create_timeline_service.h"
#include "project_store/commands/command_history_record.h"
#include "project_store/commands/command_type_registry.h"

#include <cmath>

namespace zelk {

namespace {

// A missing member and one of another type end in the same exception, which names the member.
double numberMember(const Json& payload, const char* name) {
  const auto found = payload.find(name);
  if (found == payload.end() || !found->is_number()) {
    throw FormatException(
        QStringLiteral("Timeline clip move payload lacks the number \"%1\"").arg(QLatin1String(name)));
  }
  return found->get<double>();
}

}  // namespace

// Takes the numbers unchecked: a bad timing shows only when apply runs.
MoveTimelineClipCommand::MoveTimelineClipCommand(QString id, QString projectId,
                                                 std::shared_ptr<CreateTimelineService> service, QString clipId,
                                                 double oldStartSeconds, double newStartSeconds,
                                                 double durationSeconds)
    : BaseCommand(std::move(id), std::move(projectId), kLabel),
      m_service(std::move(service)),
      m_clipId(std::move(clipId)),
      m_oldStartSeconds(oldStartSeconds),
      m_newStartSeconds(newStartSeconds),
      m_durationSeconds(durationSeconds) {}

std::shared_ptr<MoveTimelineClipCommand> MoveTimelineClipCommand::forMove(
    QString projectId, std::shared_ptr<CreateTimelineService> service, const TimelineClipModel& before,
    const TimelineClipModel& moved) {
  // The id comes from `moved` alone, so the caller must pass two states of the same clip.
  return std::make_shared<MoveTimelineClipCommand>(uuidV4(), std::move(projectId), std::move(service), moved.id,
                                                   before.startSeconds, moved.startSeconds, moved.durationSeconds);
}

std::shared_ptr<MoveTimelineClipCommand> MoveTimelineClipCommand::fromRecord(
    const CommandHistoryRecord& record, std::shared_ptr<CreateTimelineService> service) {
  const Json& payload = record.payload;
  const auto clip = payload.find("clipId");
  if (clip == payload.end() || !clip->is_string()) {
    throw FormatException(QStringLiteral("Timeline clip move payload lacks the text \"clipId\""));
  }
  // The range of the numbers is not checked here, so a record with a negative start is rebuilt and
  // fails only when run. With several numbers missing, the order of evaluation is open, and so is
  // which one the error names.
  return std::make_shared<MoveTimelineClipCommand>(
      record.id, record.projectId, std::move(service), toQString(clip->get<std::string>()),
      numberMember(payload, "oldStartSeconds"), numberMember(payload, "newStartSeconds"),
      numberMember(payload, "durationSeconds"));
}

void MoveTimelineClipCommand::registerType(CommandTypeRegistry& registry, ProjectDatabase& database) {
  auto service = std::make_shared<CreateTimelineService>(database);
  // The factory shares ownership of the service, which therefore lives as long as the factory or a
  // command built by it.
  registry.registerType(kCommandType, [service](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
    return fromRecord(record, service);
  });
}

// Numbers stay doubles, so the writer gives them a fraction ("2.0").
Json MoveTimelineClipCommand::payload() const {
  // A 3 second clip moved from 2 to 5 gives old start 2.0, new start 5.0 and duration 3.0.
  return Json{{"clipId", toStd(m_clipId)},
              {"oldStartSeconds", m_oldStartSeconds},
              {"newStartSeconds", m_newStartSeconds},
              {"durationSeconds", m_durationSeconds}};
}

// Not read by fromRecord: a rebuilt command takes its old start from payload.
Json MoveTimelineClipCommand::undoPayload() const {
  return Json{{"clipId", toStd(m_clipId)}, {"startSeconds", m_oldStartSeconds}, {"durationSeconds", m_durationSeconds}};
}

void MoveTimelineClipCommand::apply(double startSeconds) {
  // NaN fails every comparison, so the checks are written to pass only
  // finite, valid values.
  if (!(std::isfinite(startSeconds) && startSeconds >= 0 && std::isfinite(m_durationSeconds) &&
        m_durationSeconds > 0)) {
    throw StateError(kInvalidTimingMessage);
  }
  m_service->updateClipTiming(m_clipId, ClipTiming{.startSeconds = startSeconds, .durationSeconds = m_durationSeconds});
}

QCoro::Task<void> MoveTimelineClipCommand::execute() {
  // A StateError thrown here is kept in the task and reaches the caller that awaits it.
  apply(m_newStartSeconds);
  // Makes the function a coroutine, though nothing in it waits.
  co_return;
}

QCoro::Task<void> MoveTimelineClipCommand::undo() {
  apply(m_oldStartSeconds);
  co_return;
}

}  // namespace zelk
