#pragma once
// Moving a clip along its track, as an undoable command: execute writes the
// new start, undo the old one, both with the clip's unchanged duration.
// Rebuilt from its stored payload when the project is opened again.
#include "features/story/domain/timeline_clip_model.h"
#include "project_store/commands/app_command.h"

#include <memory>

namespace zelk {

class CommandTypeRegistry;
class CreateTimelineService;
class ProjectDatabase;
struct CommandHistoryRecord;

class MoveTimelineClipCommand final : public BaseCommand {
 public:
  static inline const QString kCommandType = QStringLiteral("timeline.clip.move");
  static inline const QString kLabel = QStringLiteral("Move Timeline Clip");
  static inline const QString kInvalidTimingMessage = QStringLiteral("Timeline clip timing must be positive");

  MoveTimelineClipCommand(QString id, QString projectId, std::shared_ptr<CreateTimelineService> service,
                          QString clipId, double oldStartSeconds, double newStartSeconds, double durationSeconds);
  // The move of a drag: a new UUID as id, the clip's id and duration from
  // `moved`, the old start from `before`.
  static std::shared_ptr<MoveTimelineClipCommand> forMove(QString projectId,
                                                          std::shared_ptr<CreateTimelineService> service,
                                                          const TimelineClipModel& before,
                                                          const TimelineClipModel& moved);
  // From a stored record's payload; the record's label is not used. A
  // payload without the text "clipId" or one of the three numbers throws
  // FormatException (integers are read as reals).
  static std::shared_ptr<MoveTimelineClipCommand> fromRecord(const CommandHistoryRecord& record,
                                                             std::shared_ptr<CreateTimelineService> service);
  // "timeline.clip.move", rebuilt over one service for the whole session.
  static void registerType(CommandTypeRegistry& registry, ProjectDatabase& database);

  const QString& clipId() const { return m_clipId; }
  double oldStartSeconds() const { return m_oldStartSeconds; }
  double newStartSeconds() const { return m_newStartSeconds; }
  double durationSeconds() const { return m_durationSeconds; }

  QString commandType() const override { return kCommandType; }
  Json payload() const override;
  Json undoPayload() const override;
  // A negative, NaN or infinite start, or a duration that is not a positive
  // finite number, fails with kInvalidTimingMessage and writes nothing.
  QCoro::Task<void> execute() override;
  QCoro::Task<void> undo() override;

 private:
  void apply(double startSeconds);

  std::shared_ptr<CreateTimelineService> m_service;
  QString m_clipId;
  double m_oldStartSeconds;
  double m_newStartSeconds;
  double m_durationSeconds;
};

}  // namespace zelk
