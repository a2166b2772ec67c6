/*
 * Holds the fixed list of content modules with their readiness, and lets callers read it whole,
 * grouped by maturity or filtered by a text query. The list is built on first use and shared from
 * then on; grouping and searching hand out copies of its records. Search folds both the query and
 * each module's text with the same normalisation, then looks for one inside the other, so case and
 * punctuation play no part in a match.
 */
#include "features/content_capabilities/domain/content_capability_catalog.h"

#include <algorithm>
#include <initializer_list>

namespace zelk {

namespace {

using Capability = ContentWorkflowCapability;
using M = ContentModuleMaturity;

// Builds one record from two short lists, so a table row names only the capabilities that are
// available or partial and the rest count as missing. The parameter order differs from the field
// order of the struct: maturity comes before the description here. Description and next step are
// both plain strings, so swapping them would still compile.
ContentModuleCapability module(QString id, QString title, M maturity, QString description, QString nextStep,
                               QStringList evidence, std::initializer_list<Capability> available,
                               std::initializer_list<Capability> partial) {
  // Filled by position, so this list must follow the declaration order of the struct's fields. The
  // empty braces set each capability to the enum's first value, which is `available`; the loop
  // below must therefore write every slot.
  ContentModuleCapability record{std::move(id), std::move(title), std::move(description), maturity, {},
                                 std::move(nextStep), std::move(evidence)};
  // A linear scan is enough for lists of at most ten values. The lists are only read during this
  // call, as their backing arrays do not outlive the expression that made them.
  const auto holds = [](std::initializer_list<Capability> set, Capability capability) {
    return std::find(set.begin(), set.end(), capability) != set.end();
  };
  // Runs over the full capability list rather than the two arguments, so that no slot keeps its
  // initial value. For "reader-annotations", with nothing available and two partial, it writes 2
  // partial and 8 missing.
  for (const Capability capability : kContentWorkflowCapabilities) {
    ContentCapabilityState state = ContentCapabilityState::missing;
    // `available` is tested first, so a capability named in both lists counts as available.
    if (holds(available, capability)) {
      state = ContentCapabilityState::available;
    } else if (holds(partial, capability)) {
      state = ContentCapabilityState::partial;
    }
    // The slot number is the enum value, the same index state() uses to read it back.
    record.capabilities[static_cast<size_t>(capability)] = state;
  }
  return record;
}

// Each row gives id, title, maturity, description, next step, evidence, then the available and the
// partial capabilities. Row order is the order of modules() and of search results, and the order
// within each maturity group. Title, description and next step are searched as well as shown, so
// editing them changes which queries find the module. Nothing here checks that ids are unique.
std::vector<ContentModuleCapability> buildModules() {
  return {
      module(QStringLiteral("story"), QStringLiteral("Novel & Scene"), M::partial,
             QStringLiteral("Penulisan manuskrip, bab, adegan, snapshot, dan ekspor."),
             QStringLiteral("Satukan revisi, komentar, dan status validasi pada editor."),
             {QStringLiteral("features/story"), QStringLiteral("features/export")},
             {Capability::browse, Capability::createEdit, Capability::persistence, Capability::importExport},
             {Capability::searchFilter, Capability::relations, Capability::validation, Capability::media,
              Capability::revisionHistory, Capability::collaboration}),
      module(QStringLiteral("character"), QStringLiteral("Character"), M::partial,
             QStringLiteral("Profil tokoh, mode karakter, relasi, dan moodboard."),
             QStringLiteral("Hubungkan moodboard, lokasi, usia, dan histori canon ke UI."),
             {QStringLiteral("features/character"), QStringLiteral("features/character_mode")},
             {Capability::browse, Capability::createEdit, Capability::persistence, Capability::relations},
             {Capability::searchFilter, Capability::validation, Capability::media, Capability::revisionHistory,
              Capability::importExport}),
      module(QStringLiteral("world"), QStringLiteral("World & Locations"), M::partial,
             QStringLiteral("Lokasi, lingkungan, simulasi dunia, dan perubahan temporal."),
             QStringLiteral("Satukan editor lokasi dengan temporal map dan simulation feed."),
             {QStringLiteral("features/world"), QStringLiteral("features/environment"),
              QStringLiteral("features/world_logic")},
             {Capability::browse, Capability::createEdit, Capability::persistence, Capability::relations,
              Capability::validation},
             {Capability::searchFilter, Capability::media, Capability::revisionHistory, Capability::importExport}),
      module(QStringLiteral("bible"), QStringLiteral("Project Bible & Lore"), M::partial,
             QStringLiteral("Canon, lore, faction, timeline, backlink, dan konflik fakta."),
             QStringLiteral("Tampilkan provenance, confidence, dan resolusi konflik canon."),
             {QStringLiteral("features/bible"), QStringLiteral("features/lore")},
             {Capability::browse, Capability::createEdit, Capability::persistence, Capability::searchFilter,
              Capability::relations, Capability::validation},
             {Capability::media, Capability::revisionHistory, Capability::importExport, Capability::collaboration}),
      module(QStringLiteral("timeline"), QStringLiteral("Timeline & Events"), M::partial,
             QStringLiteral("Track waktu, event cerita, dan sinkronisasi urutan plot."),
             QStringLiteral("Hubungkan event dengan karakter, lokasi, dan cabang dunia."),
             {QStringLiteral("features/timeline"), QStringLiteral("features/plot")},
             {Capability::browse, Capability::createEdit, Capability::persistence},
             {Capability::searchFilter, Capability::relations, Capability::validation, Capability::revisionHistory,
              Capability::importExport}),
      module(QStringLiteral("assets"), QStringLiteral("Assets & References"), M::partial,
             QStringLiteral("Aset proyek, referensi visual, perbandingan, dan relasi file."),
             QStringLiteral("Tambahkan versioning aset dan pemeriksaan file hilang terpadu."),
             {QStringLiteral("features/assets"), QStringLiteral("features/references")},
             {Capability::browse, Capability::persistence, Capability::searchFilter, Capability::relations,
              Capability::media, Capability::importExport},
             {Capability::createEdit, Capability::validation, Capability::revisionHistory, Capability::collaboration}),
      module(QStringLiteral("cinema"), QStringLiteral("Cinema & Shots"), M::partial,
             QStringLiteral("Shot, animatic, continuity, preview, dan production status."),
             QStringLiteral("Lengkapi persistence produksi dan relasi shot-ke-scene."),
             {QStringLiteral("features/cinema"), QStringLiteral("features/cinematic_production")},
             {Capability::browse, Capability::createEdit, Capability::validation, Capability::media},
             {Capability::persistence, Capability::searchFilter, Capability::relations, Capability::revisionHistory,
              Capability::importExport, Capability::collaboration}),
      module(QStringLiteral("audio"), QStringLiteral("Audio, Music & SFX"), M::partial,
             QStringLiteral("Aset audio, import, timeline audio, dan metering."),
             QStringLiteral("Satukan library, timeline, metadata lisensi, dan scene binding."),
             {QStringLiteral("features/audio"), QStringLiteral("features/audio_import"),
              QStringLiteral("features/audio_timeline")},
             {Capability::browse, Capability::persistence, Capability::media, Capability::importExport},
             {Capability::createEdit, Capability::searchFilter, Capability::relations, Capability::validation}),
      module(QStringLiteral("ai-output"), QStringLiteral("AI Generation Outputs"), M::partial,
             QStringLiteral("Queue generasi, gallery, provider, dan hasil tersimpan."),
             QStringLiteral("Hubungkan provenance hasil AI dengan konten sumber dan lisensi."),
             {QStringLiteral("features/ai")},
             {Capability::browse, Capability::createEdit, Capability::persistence, Capability::media},
             {Capability::searchFilter, Capability::relations, Capability::validation, Capability::revisionHistory,
              Capability::importExport}),
      module(QStringLiteral("dialogue"), QStringLiteral("Dialogue"), M::domainOnly,
             QStringLiteral("Aturan suara, konsistensi dialog, dan repository dialog."),
             QStringLiteral("Bangun dialogue bank dan editor suara per karakter."),
             {QStringLiteral("features/dialogue")}, {Capability::persistence, Capability::validation},
             {Capability::relations}),
      module(QStringLiteral("plot-subplot"), QStringLiteral("Plot, Subplot & Quest"), M::domainOnly,
             QStringLiteral("Urutan plot, subplot, misi, dan konsekuensi cerita."),
             QStringLiteral("Bangun board terpadu dengan dependency dan dangling-thread check."),
             {QStringLiteral("features/plot"), QStringLiteral("features/subplot"),
              QStringLiteral("features/game/domain/quests")},
             {Capability::validation}, {Capability::browse, Capability::createEdit, Capability::relations}),
      module(QStringLiteral("pacing-pov"), QStringLiteral("Pacing & POV"), M::domainOnly,
             QStringLiteral("Analisis tensi, sudut pandang, dan batas pengetahuan tokoh."),
             QStringLiteral("Tambahkan heatmap pacing dan pemeriksaan POV di Writing Room."),
             {QStringLiteral("features/pacing"), QStringLiteral("features/pov")}, {Capability::validation},
             {Capability::browse, Capability::relations}),
      module(QStringLiteral("herbology-alchemy"), QStringLiteral("Herbology & Alchemy"), M::domainOnly,
             QStringLiteral("Ingredient, resep, efek, substitusi, dan konsistensi zat."),
             QStringLiteral("Bangun encyclopedia editor untuk bahan, efek, dan resep."),
             {QStringLiteral("features/world_logic/domain/encyclopedia_alchemy")},
             {Capability::searchFilter, Capability::relations, Capability::validation},
             {Capability::persistence, Capability::revisionHistory}),
      module(QStringLiteral("economy-travel"), QStringLiteral("Economy & Travel"), M::domainOnly,
             QStringLiteral("Harga, inflasi, jarak, moda perjalanan, dan persediaan."),
             QStringLiteral("Bangun kalkulator interaktif yang terhubung ke timeline dunia."),
             {QStringLiteral("features/world_logic/domain/writer_economy_calculator")}, {Capability::validation},
             {Capability::searchFilter, Capability::relations}),
      module(QStringLiteral("culture-language"), QStringLiteral("Culture, Language & Idioms"), M::domainOnly,
             QStringLiteral("Conlang, grammar, nama budaya, kutipan, dan idiom lokal."),
             QStringLiteral("Bangun kamus, idiom bank, dan generator nama berbasis budaya."),
             {QStringLiteral("features/world/domain/conlang_grammar")},
             {Capability::searchFilter, Capability::relations, Capability::validation},
             {Capability::persistence, Capability::revisionHistory}),
      module(QStringLiteral("production-cards"), QStringLiteral("Creature, Vehicle & Prop Cards"), M::uiOnly,
             QStringLiteral("Workspace presentasi generik untuk tiga jenis aset produksi."),
             QStringLiteral("Ganti fallback statis dengan repository dan form per jenis aset."),
             {QStringLiteral("features/production_assets/presentation")}, {Capability::browse, Capability::media},
             {Capability::createEdit}),
      module(QStringLiteral("reader-annotations"), QStringLiteral("Reader Annotations"), M::planned,
             QStringLiteral("Catatan pembaca, highlight, dan diskusi yang disetujui penulis."),
             QStringLiteral("Definisikan consent penulis, moderation, dan ownership catatan."),
             {QStringLiteral("Roadmap reader/creator boundary")}, {},
             {Capability::relations, Capability::collaboration}),
  };
}

// The text a query is matched against. Id, evidence and the state of each capability are left out.
QString searchTextOf(const ContentModuleCapability& module) {
  // The maturity goes in as its label, not its key: "Domain-Only" folds to "domain only" and
  // matches, while "domainOnly" folds to "domainonly" and does not.
  QStringList parts = {module.title, module.description, label(module.maturity), module.nextStep};
  // Adds the labels of all ten capabilities whatever their state, so a query such as "kolaborasi"
  // matches every module.
  for (const Capability capability : kContentWorkflowCapabilities) parts << label(capability);
  // The parts are joined before folding, so the gaps between fields become single spaces and a
  // query may run from the end of one field into the next.
  return ContentCapabilityCatalog::normalize(parts.join(QLatin1Char(' ')));
}

}  // namespace

// Built once, on the first call, and never changed after that, so the reference can be kept and
// read for the life of the program.
const std::vector<ContentModuleCapability>& ContentCapabilityCatalog::modules() {
  static const std::vector<ContentModuleCapability> kModules = buildModules();
  return kModules;
}

// The map sorts by enum value, so iteration follows the declaration order, from full to planned.
// The groups hold copies, which the caller may change without touching the shared list.
std::map<ContentModuleMaturity, std::vector<ContentModuleCapability>> ContentCapabilityCatalog::byMaturity() {
  std::map<ContentModuleMaturity, std::vector<ContentModuleCapability>> grouped;
  // Indexing a map inserts an empty list under a new key, so each maturity has an entry even when
  // no module has it. That is the case for `full` in the present table.
  for (const M maturity : kContentModuleMaturities) grouped[maturity];
  // Appending in list order keeps the modules of a group in the order of the table.
  for (const ContentModuleCapability& module : modules()) grouped[module.maturity].push_back(module);
  return grouped;
}

// Reduces text to lower-case ASCII letters and digits, with single spaces between the runs. "
// Plot, Subplot & Quest!" becomes "plot subplot quest". Any other character, accented letters
// included, acts as a separator, so "café" becomes "caf".
QString ContentCapabilityCatalog::normalize(const QString& text) {
  const QString lower = text.toLower();
  QString result;
  // The result cannot outgrow this: each space written stands for at least one dropped character.
  result.reserve(lower.size());
  // Remembers that a separator was seen, but the space is written only once another letter or
  // digit follows. However long the run, it gives one space.
  bool pendingSpace = false;
  for (const QChar c : lower) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
      // The check for an empty result keeps a leading separator from producing a space. A trailing
      // one never gets here, so the result needs no trimming at either end.
      if (pendingSpace && !result.isEmpty()) result += QLatin1Char(' ');
      pendingSpace = false;
      result += c;
    } else {
      pendingSpace = true;
    }
  }
  return result;
}

// Returns copies of the matching modules in table order, without ranking them. The search texts
// are rebuilt on each call, which stays cheap for a list this short.
std::vector<ContentModuleCapability> ContentCapabilityCatalog::search(const QString& query) {
  const QString needle = normalize(query);
  // An empty query, or one with no ASCII letter or digit such as "&&", means no filter and returns
  // the whole list.
  if (needle.isEmpty()) return modules();
  std::vector<ContentModuleCapability> found;
  for (const ContentModuleCapability& module : modules()) {
    // The whole query must appear as one unbroken piece, though it may start or end inside a word.
    // "Subplot / Misi" folds to "subplot misi" and finds the plot module through its description,
    // while "sub-plot" folds to "sub plot" and does not match "subplot".
    if (searchTextOf(module).contains(needle)) found.push_back(module);
  }
  return found;
}

}  // namespace zelk
