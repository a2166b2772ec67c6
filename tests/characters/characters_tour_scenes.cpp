// The character workspace of a sample character (portrait, references,
// locks, notes, scope rows) in every section it builds, wide and narrow;
// its identity dialog, slot dialog and full-size portrait; and the deletion
// review listing two linked novels.
#include "core/async/launch.h"
#include "core/persistence/project_session.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "features/character/application/create_character_service.h"
#include "features/character/presentation/character_deletion_review_dialog.h"
#include "features/character/presentation/character_identity_dialog.h"
#include "features/character/presentation/character_image_cards.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "shell/shell_tour_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace zelk::testing {
namespace {

// Images still decoding for the workspace's cards.
const TourLoading kCharacterImages("character images", [](QWidget* page) {
  for (CharacterImageBox* box : page->findChildren<CharacterImageBox*>()) {
    if (box->isVisible() && !box->showsImage() && !box->failed()) return true;
  }
  return false;
});

QString paint(const QString& path, QSize size, int hue, const QString& caption) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 90, 230));
  gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 90));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QColor(255, 255, 255, 230));
  painter.setBrush(QColor(255, 255, 255, 60));
  painter.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.33), size.width() * 0.18, size.width() * 0.2);
  painter.drawRoundedRect(QRectF(size.width() * 0.3, size.height() * 0.52, size.width() * 0.4, size.height() * 0.4), 30,
                          30);
  painter.setFont(QFont(QString(), qMax(10, size.width() / 18), QFont::Bold));
  painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::AlignBottom | Qt::AlignHCenter, caption);
  painter.end();
  image.save(path);
  return path;
}

struct CharactersTour : ShellTour {
  // The sample character, made once per theme.
  QString character() {
    if (!m_character.isEmpty()) return m_character;
    const auto session = open(project);
    ProjectDatabase& database = session->database();
    m_character = CreateCharacterService(m_clock).create(database, session->package(), QStringLiteral("Ilse Varn"),
                                                         project);
    database.execute(QStringLiteral(
                         "UPDATE characters SET alias = 'The Salt Cartographer', age = 31, height_cm = 172.5, "
                         "gender = 'Female', hair = 'Ash blonde, braided', eyes = 'Grey', voice = 'Low and dry', "
                         "biography = 'Maps the salt roads her mother vanished on, one toll house at a time.' "
                         "WHERE asset_id = ?"),
                     {m_character});
    database.execute(QStringLiteral("UPDATE character_identity_profiles SET outfit_lock = 1, notes = "
                                    "'Keeps the compass scar hidden in every scene before chapter 12.' "
                                    "WHERE character_id = ?"),
                     {m_character});
    const QString assets = session->package().assetsDirectory();
    const QString portrait = paint(assets + QStringLiteral("/thumbnails/ilse.png"), {600, 800}, 200,
                                   QStringLiteral("ILSE"));
    database.execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"), {portrait, m_character});
    int priority = 0;
    for (const char* type : {"Face", "Hair", "Full Body", "Pose"}) {
      const QString file = paint(assets + QStringLiteral("/character_references/ilse_%1.png").arg(priority),
                                 {300, 220}, 20 + priority * 70, QLatin1String(type));
      database.execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, file_path, "
                                      "priority) VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("ref-%1").arg(priority), m_character, QString::fromLatin1(type), file, priority});
      ++priority;
    }
    database.execute(QStringLiteral("INSERT INTO character_canonical_scopes (character_id, identity, base_voice) "
                                    "VALUES (?, 'Last heir of the toll houses', 'Low and dry')"),
                     {m_character});
    database.execute(QStringLiteral("INSERT INTO character_novel_states (character_id, role, current_status, "
                                    "current_location) VALUES (?, 'Guide', 'Searching', 'Salt Roads')"),
                     {m_character});
    return m_character;
  }

  std::function<QWidget*()> workspace(const QString& section, QSize size) {
    return [this, section, size]() -> QWidget* {
      auto* frame = new QWidget;
      frame->setFixedSize(size);
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new CharacterWorkspaceScreen(*container, character(), section));
      new NoticeHost(frame);
      return frame;
    };
  }

  QString m_character;
};

bool workspaceShown(QWidget* root) {
  auto* screen = root->findChild<CharacterWorkspaceScreen*>();
  return screen != nullptr && screen->findChild<QWidget*>(QStringLiteral("character-workspace-loading")) == nullptr &&
         screen->findChild<QWidget*>(QStringLiteral("character-empty-state")) == nullptr;
}

QCoro::Task<CharacterDeletionReview> twoLinkedNovels() {
  co_return CharacterDeletionReview{{QStringLiteral("kabut-di-lembah"), QStringLiteral("the-salt-roads")}};
}

QCoro::Task<void> askForDeletion(QPointer<QWidget> context) {
  const CharacterDeletionReviewDialog::Loader loader = twoLinkedNovels;
  co_await showCharacterDeletionReviewDialog(context.data(), loader);
}

QCoro::Task<void> editIdentity(QPointer<CharacterWorkspaceScreen> screen) {
  if (screen) co_await screen->editIdentity();
}

QCoro::Task<void> addReference(QPointer<ReferencesCard> card) {
  if (card) co_await card->addReference();
}

// Ready once a dialog of `Dialog` is shown over the scene; `open` starts it.
template <class Dialog>
std::function<bool(QWidget*)> dialogShown(std::function<void(QWidget*)> open) {
  auto started = std::make_shared<bool>(false);
  return [open, started](QWidget* root) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<Dialog*>(window); dialog != nullptr && dialog->isVisible()) return true;
      if (auto* dialog = window->findChild<Dialog*>(); dialog != nullptr && dialog->isVisible()) return true;
    }
    if (!*started && workspaceShown(root)) {
      *started = true;
      open(root);
    }
    return false;
  };
}

void closeDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
      if (dialog->isVisible()) dialog->reject();
    }
  }
  drainEvents();
}

std::vector<TourScene> characterScenes(CharactersTour& tour) {
  std::vector<TourScene> scenes;
  const QSize wide(1280, 860);
  const QSize narrow(720, 900);
  for (const char* section : {"Character Sheet", "Wardrobe", "Abilities", "Relations", "Notes", "Timeline"}) {
    QString name = QStringLiteral("character-workspace-") + QString::fromLatin1(section).toLower().replace(' ', '-');
    scenes.push_back({name, tour.workspace(QLatin1String(section), wide), workspaceShown});
    scenes.push_back({name + QStringLiteral("-narrow"), tour.workspace(QLatin1String(section), narrow), workspaceShown});
  }
  scenes.push_back({"character-identity-dialog", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<CharacterIdentityEditDialog>([](QWidget* root) {
                      async::launch(editIdentity(root->findChild<CharacterWorkspaceScreen*>()));
                    }),
                    closeDialogs});
  scenes.push_back({"character-reference-slot-dialog", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<QDialog>([](QWidget* root) {
                      async::launch(addReference(root->findChild<ReferencesCard*>()));
                    }),
                    closeDialogs});
  scenes.push_back({"character-portrait-viewer", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<CharacterPortraitViewer>([](QWidget* root) {
                      if (auto* expand = root->findChild<QToolButton*>(QStringLiteral("portrait-expand"))) expand->click();
                    }),
                    closeDialogs});
  scenes.push_back({"character-deletion-review",
                    [] {
                      auto* frame = new QWidget;
                      frame->setFixedSize(900, 600);
                      async::launch(askForDeletion(QPointer<QWidget>(frame)));
                      return frame;
                    },
                    [](QWidget* root) {
                      auto* dialog = root->findChild<CharacterDeletionReviewDialog*>();
                      return dialog != nullptr && dialog->isVisible() &&
                             dialog->findChildren<QLabel*>(QStringLiteral("character-deletion-linked-novel")).size() ==
                                 2;
                    }});
  return scenes;
}

const TourScenes<CharactersTour> kCharacters("characters", characterScenes);

}  // namespace
}  // namespace zelk::testing
