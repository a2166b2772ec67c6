/*
 * Builds the editable character poster from one CharacterPosterData value and sends edits back to
 * the project. CharacterPosterBuilder creates the widgets once and leaves closures in
 * m_refreshers, through which setData later updates them in place. CharacterPosterView watches the
 * poster document, joins it with the character and portrait, and supplies the callbacks. Through
 * these, name, alias, age, height and concept are saved to the character, the portrait is handled
 * apart, and other fields and images go to PosterActions. The saving coroutines hold copies and a
 * QPointer, since the view may be deleted during a wait.
 */
#include "features/character/presentation/character_poster.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/character_providers.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

const QString kEmDash = QStringLiteral("\u2014");
const QString kCaptionSeparator = QStringLiteral("  \u00B7  ");
// Default names of the swatches, by position: the first belongs to palette.1, the ninth to
// palette.9. The length sets how many swatches are built, and a new order would put these words on
// other stored colours.
const QStringList kPaletteWords{"HAIR",  "HIGHLIGHT", "EYES",   "SKIN",   "SHIRT",
                                "COAT",  "ACCENT",    "METAL",  "CRYSTAL"};

// Passing the owner to the constructor installs the layout on it, so call this once for a widget
// that has no layout yet.
QVBoxLayout* columnLayoutOf(QWidget* owner, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QHBoxLayout* row(QWidget* owner, int spacing = 0) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A child that takes an equal share of its row or column.
QWidget* shared(QWidget* widget) {
  // With Ignored the layout disregards the size hint, so the stretch factors alone divide the
  // space and a long text or large picture cannot widen its cell.
  widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  return widget;
}

// Rounds up and adds 2 so that the last line is not cut: a line spacing of 14.3 over 5 lines is
// 71.5, giving 72 + 2 = 74.
int lineHeight(const poster::TextStyle& style, int lines = 1) {
  return static_cast<int>(std::ceil(style.lineSpacing() * lines)) + 2;
}

// A missing key and a stored empty text both come back empty. Callers that need the difference ask
// the document's holds() as well.
QString fieldOf(const PosterDocument& document, const QString& key) { return document.field(key).value_or(QString()); }

class VerticalRule final : public QWidget {
 public:
  VerticalRule() { setFixedWidth(25); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(poster::kBorder, 1));
    painter.drawLine(QPointF(width() / 2.0, 8), QPointF(width() / 2.0, height() - 8));
  }
};

// The small pencil over the header.
class PencilButton final : public QAbstractButton {
 public:
  // Without a focus policy a click leaves the keyboard focus where it is.
  PencilButton() {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Edit identity"));
    setAccessibleName(QStringLiteral("Edit identity"));
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset centres the one-pixel border on pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(poster::kBorder, 1));
    painter.setBrush(underMouse() ? poster::kHover : poster::kCellFill);
    painter.drawRoundedRect(box, 4, 4);
    const double s = box.width();
    painter.translate(box.center());
    // The pencil is described upright around the centre, and the rotation of 45 degrees turns its
    // tip to the lower left. Its measures are shares of the box width: at s = 27 the shaft is
    // about 4.3 wide and 11.9 long.
    painter.rotate(45);
    QPainterPath pencil;
    pencil.addRect(QRectF(-s * 0.08, -s * 0.30, s * 0.16, s * 0.44));
    pencil.moveTo(-s * 0.08, s * 0.14);
    pencil.lineTo(0, s * 0.28);
    pencil.lineTo(s * 0.08, s * 0.14);
    painter.setPen(QPen(poster::kAccent, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pencil);
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    // The fill depends on underMouse(), so entering and leaving each ask for a repaint.
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }
};

// The portrait fills its box; the portrait tagline lies over its lower
// right corner.
class PortraitBox final : public QWidget {
 public:
  // Takes both widgets as children and places them by hand in resizeEvent, as a layout would not
  // let them overlap.
  PortraitBox(QWidget* slot, QWidget* tagline) : m_slot(slot), m_tagline(tagline) {
    slot->setParent(this);
    tagline->setParent(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    m_slot->setGeometry(rect());
    // Keeps 6 free at the right and 60 at the bottom: in a box of 500 by 700 the tagline starts at
    // 410, 490.
    m_tagline->setGeometry(width() - 6 - 84, height() - 60 - 150, 84, 150);
    m_tagline->raise();
  }

 private:
  QWidget* m_slot;
  QWidget* m_tagline;
};

QString captionOf(const CharacterPosterData& data) {
  return data.name.toUpper() + kCaptionSeparator + data.alias.toUpper();
}

}  // namespace

// Lists the 18 ids of pictures kept in the poster document: 8 named ones, 6 accessories and 4
// close-ups. The portrait slot is left out because its path comes with the character data. These
// ids repeat the ones the builder passes to slot(), so a change to one place must be made in the
// other. The list is built on the first call and shared afterwards.
const std::vector<QString>& CharacterPoster::imageSlots() {
  static const std::vector<QString> slots = [] {
    std::vector<QString> ids{QStringLiteral("emblem"),
                             QStringLiteral("turnaround.front"),
                             QStringLiteral("turnaround.side"),
                             QStringLiteral("turnaround.back"),
                             QStringLiteral("turnaround.three-quarter"),
                             QStringLiteral("silhouette.neutral"),
                             QStringLiteral("silhouette.action"),
                             QStringLiteral("silhouette.combat")};
    for (int n = 1; n <= 6; ++n) ids.push_back(QStringLiteral("accessory.%1").arg(n));
    for (int n = 1; n <= 4; ++n) ids.push_back(QStringLiteral("closeup.%1").arg(n));
    return ids;
  }();
  return slots;
}

namespace {

// Retries a save for a text that outlived its field. The parameters are values, so they live in
// the coroutine's frame across the wait, as does the actions object; the provider container is a
// plain pointer and has to outlast the save.
QCoro::Task<void> storeHeldCore(ProviderContainer* providers, QString characterId, CharacterPosterField field,
                                QString text) {
  CharacterIdentityActions actions(*providers);
  co_await actions.storePosterText(std::move(characterId), field, std::move(text));
}

}  // namespace

CharacterPosterData CharacterPosterData::of(const CharacterModel& character, std::optional<QString> portraitPath,
                                            PosterDocument document) {
  // The values are given by position, so their order must match the members of
  // CharacterPosterData.
  return CharacterPosterData{characterPosterText(character, CharacterPosterField::name),
                             characterPosterText(character, CharacterPosterField::alias),
                             characterPosterText(character, CharacterPosterField::age),
                             characterPosterText(character, CharacterPosterField::height),
                             characterPosterText(character, CharacterPosterField::conceptText),
                             std::move(portraitPath),
                             std::move(document)};
}

// Creates the poster's sections while the CharacterPoster constructor runs, reading the poster's
// data and adding to its refreshers. The builder is a local there and gone afterwards, so the
// closures capture the poster or the view and never the builder itself. A widget whose value can
// change needs a refresher, or it would keep its first value after setData.
struct CharacterPosterBuilder {
  CharacterPoster& poster;

  const CharacterPosterData& data() const { return poster.m_data; }

  // Makes a text whose value belongs to the character. The same valueOf gives the first value and
  // the later ones; it is a plain function pointer, so the lambdas passed in cannot capture. Typed
  // text leaves through coreChanged with the field, not with a document key.
  PosterText* coreText(CharacterPosterField field, const char* name, const QString& hint, PosterText::Look look,
                       QString (*valueOf)(const CharacterPosterData&)) {
    CharacterPoster* owner = &poster;
    auto* view = new PosterText(valueOf(data()), hint, look, [owner, field](const QString& typed) {
      if (owner->m_callbacks.coreChanged) owner->m_callbacks.coreChanged(field, typed);
    });
    view->setObjectName(QStringLiteral("poster-core-") + QLatin1String(name));
    view->journalsTyping();
    // The closure keeps a bare pointer to the view, so the view must not be deleted while the
    // poster can still receive data.
    poster.m_refreshers.push_back([view, valueOf](const CharacterPosterData& next) { view->setValue(valueOf(next)); });
    return view;
  }

  // Makes a text whose value belongs to the poster document under the given key. Typed text leaves
  // through fieldChanged.
  PosterText* text(const QString& key, const QString& hint, PosterText::Look look) {
    CharacterPoster* owner = &poster;
    auto* view = new PosterText(fieldOf(data().document, key), hint, look, [owner, key](const QString& typed) {
      if (owner->m_callbacks.fieldChanged) owner->m_callbacks.fieldChanged(key, typed);
    });
    view->setObjectName(QStringLiteral("poster-text-") + key);
    view->journalsTyping();
    // The constructor takes only the value. This call also passes on whether the document holds
    // the key, the same pair that a refresh gives.
    view->setValue(fieldOf(data().document, key), data().document.holds(key));
    poster.m_refreshers.push_back([view, key](const CharacterPosterData& next) {
      view->setValue(fieldOf(next.document, key), next.document.holds(key));
    });
    return view;
  }

  PosterImageSlot* slot(const QString& id, const QString& label) {
    CharacterPoster* owner = &poster;
    // The portrait's path comes from the character data, the path of another slot from the
    // document. The id is copied because the closure stays in m_refreshers long after the argument
    // is gone.
    const auto pathOf = [id](const CharacterPosterData& next) {
      return id == CharacterPoster::kPortraitSlot ? next.portraitPath : next.document.image(id);
    };
    auto* view = new PosterImageSlot(
        id, label, pathOf(data()),
        [owner, id] {
          if (owner->m_callbacks.pickImage) owner->m_callbacks.pickImage(id);
        },
        [owner, id] {
          if (owner->m_callbacks.clearImage) owner->m_callbacks.clearImage(id);
        });
    poster.m_refreshers.push_back([view, pathOf](const CharacterPosterData& next) { view->setImagePath(pathOf(next)); });
    return view;
  }

  // The slot under its label in one centred line.
  QWidget* labelledSlot(const QString& id, const QString& label) {
    auto* cell = new QWidget;
    auto* parts = columnLayoutOf(cell, 4);
    parts->addWidget(new PosterLabel(label, poster::labelStyle().withSize(11), 1, Qt::AlignHCenter));
    parts->addWidget(shared(slot(id, label)), 1);
    return cell;
  }

  QWidget* header() {
    auto* box = new QWidget;
    auto* parts = row(box);

    auto* names = new QWidget;
    // The fixed parts of the header, names 290, two rules of 25, stats 236, pencil room 48 and
    // emblem 124, add up to 748; the concept gets the rest through its stretch factor.
    names->setFixedWidth(290);
    auto* nameColumn = columnLayoutOf(names, 2);
    const poster::TextStyle nameStyle = poster::titleStyle().withSize(34).withWeight(300).withSpacing(2.0);
    const poster::TextStyle aliasStyle = poster::smallStyle().withSize(13).withSpacing(4.0);
    auto* name = coreText(CharacterPosterField::name, "name", QStringLiteral("NAME"),
                          {.style = nameStyle, .maxLines = 1, .shrink = true},
                          [](const CharacterPosterData& d) { return d.name; });
    // The height is fixed from the style at full size, so text that shrinks to fit does not move
    // the alias below it.
    name->setFixedHeight(lineHeight(nameStyle) + 4);
    auto* alias = coreText(CharacterPosterField::alias, "alias", QStringLiteral("TITLE OR ALIAS"),
                           {.style = aliasStyle, .maxLines = 1, .shrink = true, .upperCase = true},
                           [](const CharacterPosterData& d) { return d.alias; });
    alias->setFixedHeight(lineHeight(aliasStyle) + 2);
    nameColumn->addStretch(1);
    nameColumn->addWidget(name);
    nameColumn->addWidget(alias);
    nameColumn->addStretch(1);
    parts->addWidget(names);
    parts->addWidget(new VerticalRule);

    auto* stats = new QWidget;
    stats->setFixedWidth(236);
    auto* statRows = columnLayoutOf(stats, 2);
    statRows->addStretch(1);
    const PosterText::Look value{.style = poster::bodyStyle(), .maxLines = 1, .shrink = true, .upperCase = true};
    // Adds one caption and value line to the stats. Of the 236 available the caption takes 96 and
    // the gap 8, which leaves 132 for the value.
    const auto stat = [&](const QString& label, PosterText* text) {
      auto* line = new QWidget;
      auto* cells = row(line, 8);
      auto* caption = new PosterLabel(label, poster::labelStyle().withSize(11));
      caption->setFixedWidth(96);
      cells->addWidget(caption);
      cells->addWidget(shared(text), 1);
      line->setFixedHeight(lineHeight(poster::bodyStyle()) + 4);
      statRows->addWidget(line);
    };
    stat(QStringLiteral("AGE"), coreText(CharacterPosterField::age, "age", kEmDash, value,
                                         [](const CharacterPosterData& d) { return d.ageText; }));
    stat(QStringLiteral("HEIGHT"), coreText(CharacterPosterField::height, "height", kEmDash, value,
                                            [](const CharacterPosterData& d) { return d.heightText; }));
    // Role and affiliation are document fields, while age and height above are values of the
    // character and take the other save path.
    stat(QStringLiteral("ROLE"), text(QStringLiteral("role"), kEmDash, value));
    stat(QStringLiteral("AFFILIATION"), text(QStringLiteral("affiliation"), kEmDash, value));
    statRows->addStretch(1);
    parts->addWidget(stats);
    parts->addWidget(new VerticalRule);

    auto* conceptBox = new QWidget;
    auto* conceptColumn = columnLayoutOf(conceptBox, 6);
    conceptColumn->addWidget(new PosterLabel(QStringLiteral("CHARACTER CONCEPT"), poster::labelStyle().withSize(11)));
    auto* body = coreText(CharacterPosterField::conceptText, "concept",
                          QStringLiteral("Who is this character? Write the concept."),
                          {.style = poster::bodyStyle(), .maxLines = 5},
                          [](const CharacterPosterData& d) { return d.conceptText; });
    body->setFixedHeight(lineHeight(poster::bodyStyle(), 5));
    conceptColumn->addWidget(body);
    conceptColumn->addStretch(1);
    parts->addWidget(shared(conceptBox), 1);
    // Room for the pencil that lies over the header.
    parts->addSpacing(48);

    auto* emblem = slot(QStringLiteral("emblem"), QStringLiteral("EMBLEM"));
    emblem->setFixedWidth(124);
    parts->addWidget(emblem);
    return box;
  }

  QWidget* portrait() {
    // The hint is empty, so an unused tagline puts no prompt over the portrait.
    auto* tagline = text(QStringLiteral("tagline.portrait"), QString(),
                         {.style = poster::smallStyle().withColor(poster::kText).withSpacing(1.5),
                          .maxLines = 8,
                          .alignment = Qt::AlignRight});
    return new PortraitBox(slot(CharacterPoster::kPortraitSlot, QStringLiteral("PORTRAIT")), tagline);
  }

  // Gives the slots equal widths whatever their labels or pictures, since each cell ignores its
  // size hint and has stretch 1.
  QWidget* slotRow(const std::vector<std::pair<QString, QString>>& slots) {
    auto* box = new QWidget;
    auto* parts = row(box, 10);
    for (const auto& [id, label] : slots) parts->addWidget(shared(labelledSlot(id, label)), 1);
    return box;
  }

  QWidget* turnaround() {
    return slotRow({{QStringLiteral("turnaround.front"), QStringLiteral("FRONT VIEW")},
                    {QStringLiteral("turnaround.side"), QStringLiteral("SIDE VIEW")},
                    {QStringLiteral("turnaround.back"), QStringLiteral("BACK VIEW")},
                    {QStringLiteral("turnaround.three-quarter"), QStringLiteral("3/4 VIEW")}});
  }

  QWidget* silhouette() {
    auto* box = new QWidget;
    auto* parts = columnLayoutOf(box, 8);
    parts->addWidget(shared(slotRow({{QStringLiteral("silhouette.neutral"), QStringLiteral("NEUTRAL")},
                                     {QStringLiteral("silhouette.action"), QStringLiteral("ACTION")},
                                     {QStringLiteral("silhouette.combat"), QStringLiteral("COMBAT")}})),
                     1);
    auto* caption = new PosterLabel(captionOf(data()), poster::smallStyle().withSpacing(2.0), 1, Qt::AlignHCenter);
    caption->setObjectName(QStringLiteral("poster-silhouette-caption"));
    // The width is ignored so that a long name cannot widen the panel, while the fixed height
    // keeps the caption's line from being taken by the slots.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The caption cannot be edited, but it is made from name and alias and so has to follow both.
    poster.m_refreshers.push_back([caption](const CharacterPosterData& next) { caption->setText(captionOf(next)); });
    parts->addWidget(caption);
    return box;
  }

  QWidget* palette() {
    auto* box = new QWidget;
    auto* rows = columnLayoutOf(box, 4);
    CharacterPoster* owner = &poster;
    // Keys count from 1 and the word list from 0: n = 3 uses palette.3.label, palette.3.hex and
    // the word EYES.
    for (int n = 1; n <= kPaletteWords.size(); ++n) {
      const QString labelKey = QStringLiteral("palette.%1.label").arg(n);
      const QString hexKey = QStringLiteral("palette.%1.hex").arg(n);
      // An empty stored label falls back to the default word, so clearing a label brings the word
      // back. The word is copied into the closure.
      const auto labelOf = [labelKey, word = kPaletteWords[n - 1]](const PosterDocument& next) {
        const QString label = fieldOf(next, labelKey);
        return label.isEmpty() ? word : label;
      };
      auto* swatch = new PosterSwatch(
          labelOf(data().document), fieldOf(data().document, hexKey),
          [owner, labelKey](const QString& typed) {
            if (owner->m_callbacks.fieldChanged) owner->m_callbacks.fieldChanged(labelKey, typed);
          },
          [owner, hexKey](const QString& typed) {
            if (owner->m_callbacks.fieldChanged) owner->m_callbacks.fieldChanged(hexKey, typed);
          });
      swatch->setObjectName(QStringLiteral("poster-swatch-palette.%1").arg(n));
      const auto refresh = [swatch, labelOf, labelKey, hexKey](const CharacterPosterData& next) {
        swatch->setValues(labelOf(next.document), fieldOf(next.document, hexKey), next.document.holds(labelKey),
                          next.document.holds(hexKey));
      };
      // Run once now because the constructor is not told which keys the document holds; the same
      // closure then serves later data.
      refresh(data());
      poster.m_refreshers.push_back(refresh);
      rows->addWidget(shared(swatch), 1);
    }
    return box;
  }

  QWidget* accessories() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const poster::TextStyle nameStyle = poster::labelStyle().withSize(10.5).withColor(poster::kText);
    // Each item has three keys: accessory.N for the picture, and accessory.N.name and
    // accessory.N.note for the texts.
    for (int n = 1; n <= 6; ++n) {
      auto* cell = new QWidget;
      auto* parts = columnLayoutOf(cell, 1);
      parts->addWidget(shared(slot(QStringLiteral("accessory.%1").arg(n), QStringLiteral("ITEM %1").arg(n))), 1);
      auto* name = text(QStringLiteral("accessory.%1.name").arg(n), QStringLiteral("ACCESSORY"),
                        {.style = nameStyle, .maxLines = 1, .shrink = true, .alignment = Qt::AlignHCenter,
                         .upperCase = true});
      name->setFixedHeight(lineHeight(nameStyle));
      parts->addWidget(name);
      auto* note = text(QStringLiteral("accessory.%1.note").arg(n), QStringLiteral("Detail"),
                        {.style = poster::smallStyle(), .maxLines = 1, .alignment = Qt::AlignHCenter});
      note->setFixedHeight(lineHeight(poster::smallStyle()));
      parts->addWidget(note);
      // Fills two columns row by row: item 4 gives row 3 / 2 = 1 and column 3 % 2 = 1, the right
      // cell of the middle row.
      grid->addWidget(shared(cell), (n - 1) / 2, (n - 1) % 2);
    }
    // Equal stretch is needed because the cells ignore their size hints and give the grid nothing
    // to divide the space by.
    for (int r = 0; r < 3; ++r) grid->setRowStretch(r, 1);
    for (int c = 0; c < 2; ++c) grid->setColumnStretch(c, 1);
    return box;
  }

  QWidget* closeUps() {
    auto* box = new QWidget;
    auto* parts = row(box, 10);
    const poster::TextStyle captionStyle = poster::labelStyle().withSize(10.5);
    for (int n = 1; n <= 4; ++n) {
      auto* cell = new QWidget;
      auto* cellParts = columnLayoutOf(cell, 4);
      cellParts->addWidget(shared(slot(QStringLiteral("closeup.%1").arg(n), QStringLiteral("DETAIL %1").arg(n))), 1);
      // The hint repeats the slot's own label, so a close-up without a caption still reads as
      // "DETAIL 1" to "DETAIL 4".
      auto* caption = text(QStringLiteral("closeup.%1.label").arg(n), QStringLiteral("DETAIL %1").arg(n),
                           {.style = captionStyle, .maxLines = 1, .alignment = Qt::AlignHCenter, .upperCase = true});
      caption->setFixedHeight(lineHeight(captionStyle));
      cellParts->addWidget(caption);
      parts->addWidget(shared(cell), 1);
    }
    return box;
  }
};

CharacterPoster::CharacterPoster(CharacterPosterData data, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("character-poster"));
  // Needs m_data and m_callbacks in place, as the sections read their first values from m_data
  // while they are built.
  CharacterPosterBuilder build{*this};
  auto* stack = new PosterStack(QSizeF(kDesignWidth, kDesignHeight));
  // Places a titled panel in design units, the coordinates of the stack, not in pixels of this
  // widget.
  const auto panel = [&](std::optional<QString> title, QWidget* content, double left, double top, double width,
                         double height) {
    stack->place(new PosterPanel(std::move(title), content), QRectF(left, top, width, height));
  };
  stack->place(new PosterPanel(std::nullopt, build.header(), nullptr, QMargins(18, 14, 18, 14)),
               QRectF(12, 10, 978, 165));
  auto* edit = new PencilButton;
  edit->setObjectName(QStringLiteral("poster-edit-identity"));
  connect(edit, &QAbstractButton::clicked, this, [this] {
    if (m_callbacks.editIdentity) m_callbacks.editIdentity();
  });
  // The pencil lies in the room kept free in the header. With side margins of 18 the content ends
  // at 972, the emblem starts at 848 and the gap at 800; the pencil spans 812 to 840.
  stack->place(edit, QRectF(812, 18, 28, 28));
  // The rectangles fit together by hand, so a change to one moves its neighbours. The left part
  // ends at 990 and the right part starts at 1000; the turnaround ends at 637 and the lower row
  // starts at 647; the lower row and the close-ups both end at 996, above the footer at 1000.
  panel(QStringLiteral("Main Portrait"), build.portrait(), 1000, 10, 524, 760);
  panel(QStringLiteral("Turnaround"), build.turnaround(), 12, 185, 978, 452);
  panel(QStringLiteral("Silhouette"), build.silhouette(), 12, 647, 425, 349);
  panel(QStringLiteral("Color Palette"), build.palette(), 445, 647, 220, 349);
  panel(QStringLiteral("Accessories"), build.accessories(), 673, 647, 317, 349);
  panel(QStringLiteral("Close Up Detail"), build.closeUps(), 1000, 780, 524, 216);
  auto* footer = build.text(QStringLiteral("tagline.footer"), QStringLiteral("FOOTER TAGLINE"),
                            {.style = poster::smallStyle().withSpacing(3.0), .maxLines = 1, .alignment = Qt::AlignRight,
                             .upperCase = false});
  stack->place(footer, QRectF(760, 1000, 764, 18));
  m_canvas = new PosterCanvas(stack, true, this);
  m_canvas->setKind(QStringLiteral("character"));
  columnLayoutOf(this)->addWidget(m_canvas);
}

PosterStack* CharacterPoster::stack() const { return m_canvas->stack(); }

// Equal data returns early and leaves the widgets alone. Otherwise the new data is stored first
// and then handed to the refreshers in the order they were added; no widget is rebuilt.
void CharacterPoster::setData(CharacterPosterData data) {
  if (data == m_data) return;
  m_data = std::move(data);
  for (const auto& refresh : m_refreshers) refresh(m_data);
}

// Hosts one poster for a character and rebuilds its data when a watched provider changes. The
// actions take the id from m_character, because the parameter has already been moved from.
CharacterPosterView::CharacterPosterView(ProviderContainer& providers, CharacterModel character,
                                         std::optional<QString> portraitPath, std::function<void()> pickPortrait,
                                         std::function<void()> editIdentity, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_character(std::move(character)),
      m_portrait(std::move(portraitPath)),
      m_pickPortrait(std::move(pickPortrait)),
      m_editIdentity(std::move(editIdentity)),
      m_actions(std::make_shared<PosterActions>(providers, this, m_character.assetId)) {
  // Must come before refreshNow: the first refresh adds the poster to layout(), which would
  // otherwise be null.
  columnLayoutOf(this);
  m_watcher->refreshNow();
}

CharacterPosterView::~CharacterPosterView() = default;

void CharacterPosterView::setCharacter(CharacterModel character, std::optional<QString> portraitPath) {
  if (character.assetId != m_character.assetId) {
    // The actions are bound to one asset id, so another character needs new ones. The same
    // character with changed values keeps them.
    m_actions = std::make_shared<PosterActions>(m_providers, this, character.assetId);
  }
  m_character = std::move(character);
  m_portrait = std::move(portraitPath);
  // Runs refresh through the watcher, so that the document of the new asset id becomes the watched
  // one.
  m_watcher->refreshNow();
}

void CharacterPosterView::refresh() {
  // A document still loading or that failed shows as the empty poster.
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_character.assetId));
  // A state without a value that is not an error takes neither branch, so m_document stays as it
  // was.
  if (const PosterDocument* loaded = document.valueOrNull()) {
    m_document = *loaded;
  } else if (document.isError()) {
    m_document = PosterDocument::empty();
  }
  CharacterPosterData data = CharacterPosterData::of(m_character, m_portrait, m_document);
  // The poster is built on the first refresh and afterwards only given new data, so a text being
  // edited keeps its widget.
  if (m_poster != nullptr) {
    m_poster->setData(std::move(data));
    return;
  }
  // The callbacks are stored in the poster and hold this guarded pointer, which turns null once
  // the view is deleted; each callback tests it before use. They read m_actions and m_character
  // when called, so they follow setCharacter without being set again.
  QPointer<CharacterPosterView> self(this);
  CharacterPoster::Callbacks callbacks;
  callbacks.coreChanged = [self](CharacterPosterField field, const QString& text) {
    if (self) async::launchAction(self, QStringLiteral("Identity update"), self->saveCore(field, text));
  };
  callbacks.fieldChanged = [self](const QString& key, const QString& text) {
    // Plain launch: the poster actions show their own failure notice.
    if (self) async::launch(self->m_actions->setField(key, text));
  };
  callbacks.pickImage = [self](const QString& slot) {
    if (!self) return;
    // The portrait is not a document image: picking it is left to the host's function, and without
    // one the click does nothing.
    if (slot == CharacterPoster::kPortraitSlot) {
      if (self->m_pickPortrait) self->m_pickPortrait();
      return;
    }
    // Plain launch: the poster actions show their own failure notice.
    async::launch(self->m_actions->pickImage(slot));
  };
  callbacks.clearImage = [self](const QString& slot) {
    if (!self) return;
    if (slot == CharacterPoster::kPortraitSlot) {
      async::launchAction(self, QStringLiteral("Portrait update"), self->clearPortrait());
      return;
    }
    // Plain launch: the poster actions show their own failure notice.
    async::launch(self->m_actions->clearImage(slot));
  };
  callbacks.editIdentity = [self] {
    if (self && self->m_editIdentity) self->m_editIdentity();
  };
  m_poster = new CharacterPoster(std::move(data), std::move(callbacks));
  layout()->addWidget(m_poster);
}

void CharacterPosterView::notice(const QString& text) const {
  // The sheet itself lies inside the canvas's graphics proxy, where no
  // notice host can be found; this view sits in the window.
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text);
}

// Passes copies of the character and the field's text to a static coroutine, so a later
// setCharacter or the deletion of this view does not disturb a save under way.
QCoro::Task<void> CharacterPosterView::saveCore(CharacterPosterField field, QString text) {
  return saveCoreIn(this, &m_providers, m_character, field, std::move(text));
}

// Ends in one of three ways: it hands over a journal and saves nothing, it rejects text that makes
// no valid draft, or it applies the draft and reports the outcome. The container is a plain
// pointer and must outlive the wait; the view may go, so self is tested before a notice.
QCoro::Task<void> CharacterPosterView::saveCoreIn(QPointer<CharacterPosterView> self, ProviderContainer* providers,
                                                  CharacterModel character, CharacterPosterField field,
                                                  QString text) {
  // Taken before the first wait, while the commit that typed it still runs.
  const PosterText::SaveReport report = PosterText::committing();
  // Names one field of one character. The journal, the saved mark and the held edit use this same
  // target, which is how they find each other.
  const QString target = posterCoreTarget(character.assetId, characterPosterKey(field));
  const std::shared_ptr<ProjectSession> session = openPosterSession(*providers);
  if (report.asksForJournal()) {
    report.journalTo(posterTextJournal(session, target, characterPosterText(character, field)));
    co_return;
  }
  // Turns the typed text into a change to the character, or into an error to show. After an error
  // the report ends as failed with no function to hold the text, unlike a failed save below.
  const CharacterPosterDraft result = characterDraftFor(character, field, text);
  if (result.error) {
    if (self) self->notice(*result.error);
    report.finished(false);
    co_return;
  }
  QString failure;
  try {
    // Lives in the coroutine's frame, so it is still there while the edit waits.
    CharacterIdentityActions actions(*providers);
    co_await actions.applyEdit(character, *result.draft);
  } catch (const std::exception& error) {
    // The message is taken inside the handler, because current_exception() is null once the
    // handler has ended.
    failure = async::failureMessage(std::current_exception());
  }
  if (failure.isEmpty()) {
    // The session can be null, in which case the edit still counts as saved and only the
    // bookkeeping is skipped.
    if (session) {
      session->journaledEditSaved(target, text);
      // A value held since its text went is older than this one.
      session->takeHeldEdit(target);
    }
    report.finished(true);
  } else {
    // Should the text go while it shows the failed value, the session
    // holds it, and the close stores it again.
    // It is stored over what the character holds then, not over this
    // copy, so the character's other values saved meanwhile stay.
    const std::weak_ptr<ProjectSession> weak = session;
    const QString characterId = character.assetId;
    // The value the failed edit started from, held next to the new text.
    const QString base = characterPosterText(character, field);
    report.finished(false, [weak, providers, characterId, field, target, base](const QString& held) {
      const std::shared_ptr<ProjectSession> open = weak.lock();
      if (!open) return;
      open->holdUnkeptEdit({target, held,
                            [providers, characterId, field, held] {
                              // The lambda is an ordinary function that calls a coroutine with
                              // copies. Were it a coroutine itself, its captures would be gone if
                              // the lambda were destroyed during the wait.
                              return storeHeldCore(providers, characterId, field, held);
                            },
                            base});
    });
  }
  if (!failure.isEmpty() && self) self->notice(QStringLiteral("Identity update failed: ") + failure);
}

QCoro::Task<void> CharacterPosterView::clearPortrait() {
  return clearPortraitIn(this, &m_providers, m_character.assetId);
}

// Static for the same reason as saveCoreIn: after a wait it relies on its own copies, and on the
// view only through self.
QCoro::Task<void> CharacterPosterView::clearPortraitIn(QPointer<CharacterPosterView> self,
                                                       ProviderContainer* providers, QString assetId) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers->read(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  // Without an open project there is no asset to change, so this ends quietly and shows no notice.
  if (!session) co_return;
  try {
    // The pass has a name so that it lives to the end of the block; an unnamed one would be
    // destroyed before the write on the next statement.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    // The file stays: only the asset stops pointing at it.
    session->database().assetDao().setThumbnail(assetId, std::nullopt);
  } catch (const std::exception& error) {
    if (self) self->notice(QStringLiteral("Portrait update failed: ") + async::failureMessage(std::current_exception()));
    co_return;
  }
  // Reached only after a successful write, as the handler returns. The provider's present value
  // was read before the change, so it is dropped and can be read anew.
  providers->invalidate(characterPortraitProvider(assetId));
}

}  // namespace zelk
