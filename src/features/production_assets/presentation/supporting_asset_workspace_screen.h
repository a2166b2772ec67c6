#pragma once
// The centre pane of a selected armour, accessory, story item or vehicle:
// the kind's sheet for "Sheet" where the kind has one, otherwise the
// details page (header with the star and "Edit details", picture,
// specification editor, asset info).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <qcoro/qcorotask.h>

class QLineEdit;

namespace zelk {

namespace db {
class Asset;
}  // namespace db

class ProductionPosterView;
class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

// The three fields of a kind's specification and its save button; fills
// its fields the first time the profile is no longer loading, never again,
// with the texts the session holds from a refused save in place of the
// stored ones.
class SupportingSpecificationEditor final : public QWidget {
  Q_OBJECT

 public:
  SupportingSpecificationEditor(ProviderContainer& providers, QString assetId, QString type,
                                QWidget* parent = nullptr);
  ~SupportingSpecificationEditor() override;

  QLineEdit* field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }
  const QString& type() const { return m_type; }
  bool isFilled() const { return m_filled; }
  // Stores the three fields once the owner passes the fold's gate (at once
  // while it is open), after any save of this asset's specification still
  // on its way.
  void save();

 private:
  static QCoro::Task<void> saveIn(QPointer<SupportingSpecificationEditor> self, ProviderContainer* providers,
                                  std::shared_ptr<ProjectSession> session, QString assetId, QString type,
                                  std::array<QString, 3> texts);
  void refresh();
  // Where the session holds a field's text whose save was refused.
  QString heldTarget(std::size_t index) const;
  // What is typed goes to the session's edit journal at once, so a kill
  // loses none of it.
  void journalTyped(std::size_t index);

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_type;
  std::array<QLineEdit*, 3> m_fields{};
  // What each field stored when it was last filled or saved.
  std::array<QString, 3> m_stored{};
  bool m_filled = false;
};

class SupportingAssetWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  SupportingAssetWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                                 QWidget* parent = nullptr);

  QWidget* body() const { return m_body; }
  // Opens "Edit <kind>" (window-modal) for the shown row.
  void editDetails();

 private:
  void refresh();
  void setBody(QWidget* body);
  QWidget* details(const db::Asset& row, const QString& section);

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_section;
  QWidget* m_body = nullptr;
  ProductionPosterView* m_poster = nullptr;
  // Kept across rebuilds of the details, so a new row never overwrites
  // what is typed.
  SupportingSpecificationEditor* m_editor = nullptr;
};

}  // namespace zelk
