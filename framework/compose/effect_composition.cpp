/*
 * Builds GLSL program texts by plain string splicing. The main text is the feature defines, the
 * main declarations and the safe-math library, followed by the common library, the renamed look
 * and the wrapper main, which together pass through RewriteSafeMath. The memory and pre texts
 * follow the same pattern with one define line, the short declarations and their own main, and
 * with the look's main renamed to a name nothing calls. The safe-math library is always appended
 * after the rewrite, so its own definitions are never renamed. Each composer can record its pieces
 * in a SourceMap in text order, and ComposePrograms picks which texts to build from
 * ComposeFeatures.
 */
#include "framework/compose/effect_composition.h"

#include <initializer_list>
#include <utility>

#include "framework/compose/safe_math_rewrite.h"

namespace vyr::compose {
namespace {

// Only this exact spelling is matched; a main written with other spacing is left as it stands.
constexpr std::string_view kLookMain = "void main()";
constexpr std::string_view kMainBodyName = "void fxMainVyr()";
// In the memory and pre texts the look's main gets this name, so the side main's own main() is the
// only entry point.
constexpr std::string_view kUnusedMainName = "void fxUnusedMainVyr()";

constexpr std::string_view kShortDeclarations =
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n";

// Renames the first match only; a look without one is left unchanged.
void RenameFirstMain(std::string& text, std::string_view newName) {
  size_t pos = text.find(kLookMain);
  if (pos != std::string::npos) text.replace(pos, kLookMain.size(), newName);
}

// The piece after the look starts a new line only if the look ends one; a look whose last
// line is a comment without a line break would otherwise swallow the memory or pre main.
void EndWithLineBreak(std::string& text) {
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

// Scans left to right and resumes after each replaced span, so inserted text is never scanned
// again: "i_uv i_uv0" becomes "fxUV fxUV0".
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, copied)) {
    out.append(text, copied, pos - copied);
    out.append(to);
    copied = pos + from.size();
  }
  out.append(text, copied, std::string::npos);
  text.swap(out);
}

// The pieces in the order they stand in a composed text. The safe-math rewrite renames
// calls but never adds or removes a line break, so lines counted before it hold after it.
void RecordPieces(SourceMap* map, std::initializer_list<std::pair<std::string_view, std::string_view>> pieces) {
  // With no map nothing is recorded; otherwise the map is reset, so pieces of an earlier
  // composition do not linger.
  if (!map) return;
  *map = SourceMap();
  for (const auto& [name, text] : pieces) map->Add(name, text);
}

// Memory and pre texts differ only in their define line and their main.
std::string ComposeSideText(std::string_view lookSource, std::string_view defineLine,
                            std::string_view sideMain, std::string_view sideMainName,
                            const ProgramLibraries& libraries, SourceMap* map) {
  std::string look(lookSource);
  RenameFirstMain(look, kUnusedMainName);
  EndWithLineBreak(look);
  // The define line is recorded together with the line break the text puts after it, so later
  // pieces start on the lines the map says.
  RecordPieces(map, {{"define line", std::string(defineLine) + "\n"},
                     {"declarations", kShortDeclarations},
                     {"safe-math library", libraries.safeMath},
                     {"common library", libraries.common},
                     {"look", look},
                     {sideMainName, sideMain}});

  std::string body;
  body.reserve(libraries.common.size() + look.size() + sideMain.size());
  body.append(libraries.common).append(look).append(sideMain);
  // Only the common library, the look and the side main are rewritten; the declarations and the
  // safe-math library are added after the rewrite.
  body = RewriteSafeMath(std::move(body));

  std::string text;
  // The reserve covers the whole final text: the define line, its line break, the declarations,
  // the safe-math library and the rewritten body.
  text.reserve(defineLine.size() + 1 + kShortDeclarations.size() + libraries.safeMath.size() +
               body.size());
  text.append(defineLine).append("\n").append(kShortDeclarations).append(libraries.safeMath).append(body);
  return text;
}

}  // namespace

bool LookUsesGenericInertia(std::string_view lookSource) {
  // Searches the raw text, so a match in a comment or inside a longer identifier also turns
  // generic inertia off.
  return lookSource.find("bodyVel") == std::string_view::npos &&
         lookSource.find("inertia") == std::string_view::npos;
}

std::string FeatureDefines(bool genericInertia, bool make3D, bool motionReveal) {
  // The last define gets no line break here; MainDeclarations opens with the one that ends it.
  std::string text;
  text.append("#define FX_GENERIC_INERTIA ").append(genericInertia ? "1" : "0");
  text.append("\n#define FX_MAKE_3D ").append(make3D ? "1" : "0");
  text.append("\n#define FX_MOTION_REVEAL ").append(motionReveal ? "1" : "0");
  return text;
}

std::string_view MainDeclarations() {
  // Function-local so it is ready even when a prototype instance is built during static
  // initialisation. The leading line break ends the last feature define.
  static const std::string text = "\n" + std::string(kShortDeclarations) +
                                  "uniform sampler2D inertiaField;\n"
                                  "uniform float fxInertiaPre;\n";
  return text;
}
std::string_view ShortDeclarations() { return kShortDeclarations; }

std::string LookBodyText(std::string_view lookSource) {
  std::string text(lookSource);
  RenameFirstMain(text, kMainBodyName);
  // Runs after the main rename, so the inserted fxMainVyr is never touched by this replacement.
  ReplaceAll(text, "i_uv", "fxUV");
  EndWithLineBreak(text);
  return text;
}

std::string ComposeMainText(std::string_view lookSource, const ComposeFeatures& features,
                            const ProgramLibraries& libraries, SourceMap* map) {
  std::string look = LookBodyText(lookSource);
  std::string body;
  body.reserve(libraries.common.size() + look.size() + libraries.wrapperMain.size());
  body.append(libraries.common).append(look).append(libraries.wrapperMain);
  body = RewriteSafeMath(std::move(body));

  // The inertia flag is read from the source as the look wrote it, not from the renamed copy.
  std::string text = FeatureDefines(LookUsesGenericInertia(lookSource), features.relief,
                                    features.motionParameters);
  // Appended before the declarations, whose leading line break ends this define too.
  if (features.noVolume) text.append("\n#define FX_NO_VOLUME 1");
  std::string_view declarations = MainDeclarations();
  // At this point `text` holds only the defines, so that is exactly what the map records as the
  // first piece; the rest is appended afterwards.
  RecordPieces(map, {{"feature defines", text},
                     {"declarations", declarations},
                     {"safe-math library", libraries.safeMath},
                     {"common library", libraries.common},
                     {"look", look},
                     {"wrapper main", libraries.wrapperMain}});
  text.reserve(text.size() + declarations.size() + libraries.safeMath.size() + body.size());
  text.append(declarations).append(libraries.safeMath).append(body);
  return text;
}

std::string ComposeMemoryText(std::string_view lookSource, const ProgramLibraries& libraries, SourceMap* map) {
  return ComposeSideText(lookSource, "#define FX_STATE 1", libraries.memoryMain, "memory main", libraries, map);
}

std::string ComposePreText(std::string_view lookSource, const ProgramLibraries& libraries, SourceMap* map) {
  return ComposeSideText(lookSource, "#define FX_PRE 1", libraries.preMain, "pre main", libraries, map);
}

ComposedPrograms ComposePrograms(std::string_view lookSource, const ComposeFeatures& features,
                                 const ProgramLibraries& libraries) {
  ComposedPrograms programs;
  programs.genericInertia = LookUsesGenericInertia(lookSource);
  programs.main = ComposeMainText(lookSource, features, libraries, &programs.mainMap);
  // A lean main is built only when at least one of these is on; otherwise `leanMain` stays empty.
  if (features.relief || features.motionParameters || features.volumeParameter) {
    ComposeFeatures lean = features;
    lean.relief = false;
    lean.motionParameters = false;
    // vol3D is compiled out only for a look with a volume parameter; for example, relief on and
    // volumeParameter off gives a lean main with relief and reveal removed but vol3D kept.
    lean.noVolume = features.volumeParameter;
    // No source map is kept for the lean text.
    programs.leanMain = ComposeMainText(lookSource, lean, libraries);
  }
  // The pre and memory texts are composed only when their feature is on, and they stay empty
  // otherwise.
  if (features.pre) programs.pre = ComposePreText(lookSource, libraries, &programs.preMap);
  if (features.memory) programs.memory = ComposeMemoryText(lookSource, libraries, &programs.memoryMap);
  return programs;
}

}  // namespace vyr::compose
