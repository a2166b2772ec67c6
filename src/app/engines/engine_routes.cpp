#include "app/engines/engine_routes.h"

#include "core/animation/keyframe_track.h"
#include "core/creative/creative_pipeline.h"
#include "core/knowledge/knowledge_graph.h"
#include "core/metaverse/world_registry.h"
#include "core/publishing/demo_publishing.h"
#include "core/virtual_production/shot_list.h"
#include "core/xr/spatial_scene.h"
#include "features/engines/presentation/animation_preview_panel.h"
#include "features/engines/presentation/audio_meter_panel.h"
#include "features/engines/presentation/creative_os_panel.h"
#include "features/engines/presentation/knowledge_engine_panel.h"
#include "features/engines/presentation/metaverse_studio_panel.h"
#include "features/engines/presentation/publishing_panel.h"
#include "features/engines/presentation/render_preview_panel.h"
#include "features/engines/presentation/virtual_production_panel.h"
#include "features/engines/presentation/xr_studio_panel.h"

#include <functional>
#include <map>

namespace zelk {

namespace {

// The sample figures the panels report; the models are built on first read.
const std::map<QString, std::function<QWidget*()>>& panels() {
  static const std::map<QString, std::function<QWidget*()>> kPanels = {
      {QStringLiteral("/knowledge"),
       [] {
         const auto& graph = knowledge::DemoKnowledge::graph();
         return new KnowledgeEnginePanel(graph.entityCount(), int(graph.relations().size()));
       }},
      {QStringLiteral("/creative-os"),
       [] { return new CreativeOsPanel(1, creative::stageName(creative::DemoCreativeOs::pipeline().stage)); }},
      {QStringLiteral("/xr-studio"),
       [] {
         return new XrStudioPanel(xr::stateName(xr::DemoXrStudio::session().state),
                                  int(xr::DemoXrStudio::scene().anchors().size()));
       }},
      {QStringLiteral("/metaverse"),
       [] {
         const auto& registry = metaverse::DemoMetaverse::registry();
         return new MetaverseStudioPanel(int(registry.worlds().size()), registry.zoneCount());
       }},
      {QStringLiteral("/render"), [] { return new RenderPreviewPanel(0, 0, 320, 180); }},
      {QStringLiteral("/animation"),
       [] {
         const auto& clip = animation::DemoAnimation::bounce();
         return new AnimationPreviewPanel(0.0, clip.durationSeconds, int(clip.tracks.size()));
       }},
      {QStringLiteral("/audio"), [] { return new AudioMeterPanel(-18.0, -6.0); }},
      {QStringLiteral("/virtual-production"),
       [] {
         const auto& shots = virtual_production::DemoVirtualProduction::shotList();
         return new VirtualProductionPanel(int(shots.shots().size()), 0, shots.totalDuration());
       }},
      {QStringLiteral("/publishing"),
       [] { return new PublishingPanel(3, publishing::DemoPublishing::manifest().version().toString()); }},
  };
  return kPanels;
}

}  // namespace

std::optional<AppRoute> enginePanelRoute(const QString& path) {
  const auto found = panels().find(path);
  if (found == panels().end()) return std::nullopt;
  return AppRoute::page(path, [build = found->second](AppRouter&, const RouterState&) { return build(); });
}

}  // namespace zelk
