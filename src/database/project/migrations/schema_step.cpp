/*
 * Writes out the upgrade path as a table that is built once and then handed out as const.
 * buildSteps opens a step with step() and chains changes onto it; each change lands in the step
 * opened last, together with the range of stored versions it serves. The chaining order is the
 * order in which an upgrade runs the changes, so a table has to be created before a column or a
 * copy touches it. Names are kept as bare pointers, which works because they are string literals
 * and live as long as the program.
 */
#include "database/project/migrations/schema_step.h"

#include <initializer_list>

namespace zelk {

namespace {

using Kind = SchemaChange::Kind;

// Builds the table step by step; a change without a range runs for every
// stored version below its step.
class StepTable {
 public:
  // Opens the step that the following calls fill. It has to come first, since below() and change()
  // use m_steps.back(), which is undefined on an empty vector.
  StepTable& step(int version) {
    m_steps.push_back(SchemaStep{version, {}});
    return *this;
  }
  // Appends one change per table, in list order. Under step(5) each of them gets the range 1 to 4.
  StepTable& create(std::initializer_list<const char*> tables) {
    for (const char* table : tables) change({Kind::CreateTable, 1, below(), table});
    return *this;
  }
  // This range also takes in files older than the table itself, such as version 1 for
  // assets.favorite. There step 2 creates the table with the column already in it, and the column
  // check made when the change is applied skips the add.
  StepTable& add(const char* table, const char* column) { return add(table, column, 1, below()); }
  // In the calls below, firstVersion is the version that introduced the table and lastVersion the
  // one just before the step, so the change runs only for files that hold the table without the
  // column.
  StepTable& add(const char* table, const char* column, int firstVersion, int lastVersion) {
    return change({Kind::AddColumn, firstVersion, lastVersion, table, column});
  }
  StepTable& copyLegacyTags() { return change({Kind::CopyLegacyTags, 1, below()}); }
  StepTable& createIndexes() { return change({Kind::CreateIndexes, 1, below()}); }

  // Callable only on an rvalue, because it moves the vector out and leaves the builder without its
  // steps.
  std::vector<SchemaStep> steps() && { return std::move(m_steps); }

 private:
  // The last stored version that still lacks the open step: 14 while step 15 is being filled.
  int below() const { return m_steps.back().version - 1; }
  StepTable& change(SchemaChange change) {
    m_steps.back().changes.push_back(change);
    return *this;
  }

  std::vector<SchemaStep> m_steps;
};

// A new version is appended at the end and kProjectSchemaVersion raised with it; nothing here ties
// the two together. A change added to an existing step does not reach files already stored at that
// version or above.
std::vector<SchemaStep> buildSteps() {
  StepTable t;
  t.step(2).create({"assets", "asset_tags", "characters", "character_identity_profiles", "character_references",
                    "asset_relations"});
  // Only a file stored at exactly 2 needs these: a version 1 file gets asset_relations from step 2
  // in its current form.
  t.step(3).add("asset_relations", "project_id", 2, 2).add("asset_relations", "created_at", 2, 2);
  t.step(4).create({"wardrobes", "wardrobe_components", "wardrobe_colors", "wardrobe_variants", "wardrobe_references"});
  t.step(5).create({"weapons", "weapon_components", "weapon_measurements", "weapon_colors", "weapon_energy_profiles",
                    "weapon_variants", "weapon_references", "weapon_preservation_profiles"});
  t.step(6).create({"character_modes", "character_loadout_entries", "character_mode_identity_overrides",
                    "character_mode_references"});
  // The ranges differ because the tables differ in age: character_loadout_entries came with step
  // 6, character_identity_profiles with step 2.
  t.step(7)
      .add("character_loadout_entries", "quantity", 6, 6)
      .add("character_identity_profiles", "weapon_lock", 2, 6);
  t.step(8).add("asset_relations", "relation_origin", 2, 7);
  t.step(9).add("character_modes", "accent_color", 6, 8).add("character_modes", "tags_json", 6, 8);
  t.step(10).create({"environments", "environment_zones", "environment_architectures", "environment_weather_profiles",
                     "environment_lighting_profiles", "environment_colors", "environment_props",
                     "environment_continuity_states", "environment_physics_profiles", "environment_references"});
  t.step(11).create({"stories", "story_arcs", "story_chapters", "story_scenes", "scene_characters",
                     "scene_environment_contexts", "scene_beats", "scene_continuity_changes", "story_bible_sections"});
  t.step(12).create({"timelines", "timeline_tracks", "timeline_clips"});
  t.step(13).create({"prompt_templates", "ai_prompt_history", "prompt_revisions", "ai_generations"});
  t.step(14).create({"ai_generation_jobs", "ai_generation_outputs", "ai_generation_inputs"});
  // The create must precede copyLegacyTags, which inserts into tags and asset_tag_links. A file at
  // 14 runs all of these changes, a file at 15 none.
  t.step(15)
      .add("assets", "favorite")
      .add("assets", "last_opened_at")
      .create({"tags", "asset_tag_links", "asset_collections", "asset_collection_items"})
      .copyLegacyTags();
  // These three columns are added by fixed statements, so an upgraded file
  // keeps their upgrade-time shape (accessory_lock as BOOLEAN, no check).
  t.step(16)
      .add("character_identity_profiles", "accessory_lock", 2, 15)
      .add("character_identity_profiles", "notes", 2, 15)
      .add("character_modes", "reference_set_id", 6, 15)
      .create({"references", "reference_sets", "reference_set_items", "reference_versions", "preservation_locks",
               "consistency_rules", "consistency_reviews", "consistency_review_items"});
  // story_scenes came with step 11, so a file at 10 gets this column from the create and a file at
  // 11 from here.
  t.step(17).add("story_scenes", "reference_set_id", 11, 16);
  t.step(18).create({"bible_entries"});
  t.step(19).create({"canon_rules", "canon_rule_conditions"});
  t.step(20).create({"factions"});
  t.step(21).create({"species", "technologies", "power_systems", "power_abilities"});
  t.step(22).create({"terminology_entries", "timeline_eras", "historical_events", "historical_event_participants"});
  t.step(23).create({"faction_units"});
  t.step(24).create({"canon_conflicts", "canon_rule_exceptions"});
  t.step(25).create({"creatures", "creature_physical_profiles", "creature_abilities", "creature_modes"});
  t.step(26).create({"vehicles", "vehicle_specifications", "vehicle_components", "vehicle_weapon_mounts",
                     "vehicle_variants"});
  t.step(27).create({"props", "prop_specifications", "prop_states"});
  t.step(28).create({"scene_asset_instances", "scene_instance_transforms", "scene_instance_properties",
                     "scene_continuity_snapshots"});
  t.step(29).create({"vfx_assets", "vfx_behavior_profiles", "vfx_states", "vfx_timeline_clips", "vfx_keyframes"});
  t.step(30).create({"audio_files", "sound_effects", "sound_effect_variations", "ambience_assets", "ambience_layers",
                     "ambience_variants", "music_cues", "music_sections"});
  t.step(31).create({"voice_profiles", "voice_references", "dialogue_lines", "dialogue_takes"});
  t.step(32).create({"audio_timeline_clips", "audio_automation_keyframes"});
  t.step(33).create({"audio_waveform_caches"});
  t.step(34).create({"external_files", "project_backups", "cache_entries", "trash_entries",
                     "project_migration_history"});
  t.step(35).create({"command_history_entries"});
  t.step(36).create({"background_jobs"});
  // Runs for stored versions 1 to 36 and covers only tables older than this step. Indexes of later
  // tables are left to the full pass that ProjectDatabase::initialize makes.
  t.step(37).createIndexes();
  t.step(38).create({"job_dependencies"});
  t.step(39).create({"layout_presets", "project_layout_states"});
  t.step(40).create({"ai_usage_logs", "ai_model_catalog", "ai_output_reviews"});
  t.step(41).create({"sync_logs", "sync_conflicts", "project_collaborators", "project_comments", "activity_events"});
  t.step(42).create({"security_settings"});
  t.step(43).create({"plugins", "plugin_settings"});
  t.step(44).create({"animation_tracks", "animation_keyframes"});
  t.step(45).create({"audio_automation_curves"});
  t.step(46).create({"shots", "takes"});
  t.step(47).create({"publish_records"});
  t.step(48).create({"studio_members", "audit_events"});
  t.step(49).create({"knowledge_entities", "knowledge_relations"});
  t.step(50).create({"agents", "agent_tool_calls"});
  t.step(51).create({"creative_briefs", "creative_ideas"});
  t.step(52).create({"xr_sessions", "spatial_anchors"});
  t.step(53).create({"metaverse_worlds", "metaverse_zones"});
  t.step(54).create({"creature_ecology_states"});
  t.step(55).create({"novel_character_links"});
  t.step(56).create({"workflow_definitions", "workflow_run_records"});
  t.step(57).create({"scene_draft_snapshots"});
  t.step(58).add("characters", "voice");
  t.step(59).create({"character_canonical_scopes", "character_universe_timeline_overrides", "character_novel_states"});
  t.step(60).create({"character_narrative_assignments", "character_support_relationships"});
  // The tables came with steps 20 and 22. A file at 10 creates both with image_path, so these adds
  // find the column and do nothing; a file at 30 has both columns added.
  t.step(61).add("factions", "image_path").add("timeline_eras", "image_path");
  t.step(62).create({"supporting_asset_profiles"});
  // The move is required, since steps() accepts only an rvalue.
  return std::move(t).steps();
}

}  // namespace

const std::vector<SchemaStep>& projectSchemaSteps() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, so callers may keep the reference.
  static const std::vector<SchemaStep> steps = buildSteps();
  return steps;
}

}  // namespace zelk
