#pragma once
// The pictures a faction (its banner) and an era carry in their own rows:
// a picked file is copied into `<assets>/faction_images` or
// `<assets>/era_images`, the row is pointed at the copy's full path and the
// copy it replaces is deleted. The two importers are one implementation
// told apart by their `BibleImageKind`.
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class ProjectDatabase;
class ProjectSession;

// What a faction and an era differ in.
struct BibleImageKind {
  // The entity's stored picture as read at the start of an import, and the
  // save of another picture: it reads the row again as it writes, so edits
  // made while the picture was copied are kept, and gives the picture the
  // row held then (none when the row is gone).
  struct Loaded {
    QString imagePath;
    std::function<std::optional<QString>(const QString& imagePath)> save;
  };

  QString folder;          // under the assets folder
  QString unknownMessage;  // followed by the id
  std::function<std::optional<Loaded>(ProjectDatabase&, const QString& id)> load;

  static const BibleImageKind& faction();
  static const BibleImageKind& era();
};

class BibleImageImporter {
 public:
  using Micros = std::function<std::int64_t()>;

  // The session keeps its database and package alive across the copy.
  BibleImageImporter(const BibleImageKind& kind, std::shared_ptr<ProjectSession> session, Micros now);

  // Not created by asking.
  QString imageDirectory() const;

  // The full path of the copy, which the row now names. Fails with a state
  // error for an unknown id (before the source is looked at) or a missing
  // source, with an argument error for an extension other than png, jpg,
  // jpeg, webp or gif; nothing is written then. A failed row save removes
  // the copy.
  QCoro::Task<QString> importFromFile(QString id, QString sourcePath);

 private:
  const BibleImageKind* m_kind;
  std::shared_ptr<ProjectSession> m_session;
  Micros m_now;
};

class FactionImageImporter final : public BibleImageImporter {
 public:
  FactionImageImporter(std::shared_ptr<ProjectSession> session, Micros now)
      : BibleImageImporter(BibleImageKind::faction(), std::move(session), std::move(now)) {}
};

class TimelineEraImageImporter final : public BibleImageImporter {
 public:
  TimelineEraImageImporter(std::shared_ptr<ProjectSession> session, Micros now)
      : BibleImageImporter(BibleImageKind::era(), std::move(session), std::move(now)) {}
};

// The reading half of the poster image slots: the stored picture of the
// entity, found as `ProjectPackage::locateStored` says; none for an unknown id or an
// empty path. Whether the file exists is the caller's test.
struct FactionImageCard {
  static QCoro::Task<std::optional<QString>> read(std::shared_ptr<ProjectSession> session, QString factionId);
};
struct TimelineEraImageCard {
  static QCoro::Task<std::optional<QString>> read(std::shared_ptr<ProjectSession> session, QString eraId);
};

}  // namespace zelk
