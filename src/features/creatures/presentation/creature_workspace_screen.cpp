#include "features/creatures/presentation/creature_workspace_screen.h"

#include "core/diagnostics/error_hooks.h"
#include "core/state/provider_watcher.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/creatures/application/creature_workspace_providers.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "features/production_assets/presentation/production_sheet_parts.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kCreatureIcon = QStringLiteral("production_cruelty_free_outlined");

QString oneDecimal(double value, const char* unit) {
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + QString::fromLatin1(unit);
}

QWidget* heroCard(const CreatureModel& creature) {
  std::vector<ProductionListItem> items;
  if (!creature.behavior.isEmpty()) items.push_back({QStringLiteral("Behavior"), creature.behavior});
  if (!creature.origin.isEmpty()) items.push_back({QStringLiteral("Origin"), creature.origin});
  return productionListCard(QStringLiteral("Profile"), QStringLiteral("production_badge_outlined"),
                            QStringLiteral("No behavior or origin recorded yet."), items, QStringLiteral("profile"));
}

QWidget* physicalCard(const std::optional<CreaturePhysicalProfile>& profile) {
  std::vector<ProductionListItem> items;
  if (profile) {
    // An absent measure is a placeholder the card leaves out.
    const auto measure = [&items](const char* label, const std::optional<double>& value, const char* unit) {
      items.push_back(value ? ProductionListItem{QString::fromLatin1(label), {}, oneDecimal(*value, unit)}
                            : ProductionListItem{});
    };
    measure("Height", profile->heightCm, "cm");
    measure("Length", profile->lengthCm, "cm");
    measure("Weight", profile->weightKg, "kg");
    if (!profile->bodyStructure.isEmpty()) {
      items.push_back({QStringLiteral("Body structure"), profile->bodyStructure});
    }
    if (!profile->distinguishingFeatures.isEmpty()) {
      items.push_back({QStringLiteral("Distinctive features"), profile->distinguishingFeatures});
    }
  }
  return productionListCard(QStringLiteral("Physical profile"), QStringLiteral("production_straighten_outlined"),
                            QStringLiteral("No physical profile recorded yet."), items, QStringLiteral("physical"));
}

QWidget* abilitiesCard(const std::vector<CreatureAbilityModel>& abilities) {
  std::vector<ProductionListItem> items;
  for (const CreatureAbilityModel& ability : abilities) items.push_back({ability.name, ability.description});
  return productionListCard(QStringLiteral("Abilities"), QStringLiteral("production_auto_awesome_outlined"),
                            QStringLiteral("No abilities recorded yet."), items, QStringLiteral("abilities"));
}

QWidget* modesCard(const std::vector<CreatureModeModel>& modes) {
  std::vector<ProductionListItem> items;
  for (const CreatureModeModel& mode : modes) {
    items.push_back({mode.name, mode.description, {},
                     mode.defaultMode ? QStringLiteral("production_check_circle_outline")
                                      : QStringLiteral("production_circle_outlined")});
  }
  return productionListCard(QStringLiteral("Forms & Modes"), QStringLiteral("production_view_in_ar_outlined"),
                            QStringLiteral("No alternate form or mode recorded yet."), items, QStringLiteral("modes"));
}

}  // namespace

CreatureWorkspaceScreen::CreatureWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                                                 QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(std::move(section)) {
  setObjectName(QStringLiteral("creature-workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_watcher->refreshNow();
}

QString CreatureWorkspaceScreen::categoryLabel(CreatureCategory category) {
  const QString name = toText(category);
  return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

void CreatureWorkspaceScreen::refresh() {
  const AsyncValue<CreatureWorkspaceRecord> state = m_watcher->watch(creatureWorkspaceProvider(m_assetId));
  const CreatureWorkspaceRecord* record = state.valueOrNull();
  if (state.isError()) {
    setBody(productionCentredText(QStringLiteral("Creature could not be loaded: ") + userErrorText(state.errorOrNull())));
    return;
  }
  if (record == nullptr) {
    setBody(productionProgress());
    return;
  }
  if (!record->creature) {
    setBody(productionCentredText(QStringLiteral("Creature not found in this project.")));
    return;
  }
  if (m_section == QStringLiteral("Sheet")) {
    if (m_poster != nullptr && m_body == m_poster) {
      m_poster->setTitle(record->creature->name);
      return;
    }
    m_poster = creaturePosterView(m_watcher->container(), record->creature->assetId, record->creature->name);
    setBody(m_poster);
    return;
  }
  setBody(sheet(*record));
}

QWidget* CreatureWorkspaceScreen::sheet(const CreatureWorkspaceRecord& record) {
  const CreatureModel& creature = *record.creature;
  const QString icon = creature.category == CreatureCategory::companion ? QStringLiteral("production_pets_outlined")
                                                                        : kCreatureIcon;
  auto* header = new AssetSheetHeader(
      icon, creature.name, categoryLabel(creature.category),
      creature.description.isEmpty() ? QStringLiteral("No creature description yet.") : creature.description);
  auto* thumbnail =
      new AssetThumbnailCard(m_watcher->container(), creature.assetId, QStringLiteral("Creature art"), kCreatureIcon, 0.8);
  std::vector<QWidget*> cards;
  if (m_section == QStringLiteral("Profile") || m_section == QStringLiteral("Ecology")) {
    cards.push_back(heroCard(creature));
  } else if (m_section == QStringLiteral("Anatomy")) {
    cards.push_back(physicalCard(record.physicalProfile));
  } else if (m_section == QStringLiteral("Abilities")) {
    cards.push_back(abilitiesCard(record.abilities));
  } else if (m_section == QStringLiteral("Modes")) {
    cards.push_back(modesCard(record.modes));
  }
  return new AssetSheet(header, thumbnail, std::move(cards));
}

void CreatureWorkspaceScreen::setBody(QWidget* body) {
  if (m_body != nullptr) {
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = body;
  layout()->addWidget(body);
}

}  // namespace zelk
