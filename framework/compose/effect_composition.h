#pragma once
// Builds the complete fragment program texts of an effect (main, memory, pre) from a look's
// GLSL source and the framework's GLSL pieces. Plain string work, no GL: it runs in the
// look's constructor. The kit later puts its fragment header, the effect inputs and the
// parameter uniforms in front of each text.
#include <string>
#include <string_view>

#include "framework/compose/source_map.h"

namespace vyr::compose {

// The framework GLSL pieces a composition is made of. The views must outlive the call only.
struct ProgramLibraries {
  std::string_view safeMath;     // fxPow, fxSqrt, ...; placed in front, never rewritten
  std::string_view common;       // the "VyrFX common" library
  std::string_view wrapperMain;  // main() of the main program; calls fxMainVyr
  std::string_view memoryMain;   // main() of the memory program; calls fxState
  std::string_view preMain;      // main() of the pre program; calls fxPre
};

struct ComposeFeatures {
  bool relief = false;            // the look asked for "Studio_3D" (FX_MAKE_3D)
  bool motionParameters = true;   // the framework declared its motion parameters, i.e. the
                                  // look has no "Motion_Sens" of its own (FX_MOTION_REVEAL)
  bool memory = false;            // EnableState was called: compose the memory text
  bool pre = false;               // EnablePre was called: compose the pre text
  bool volumeParameter = false;   // the look's every vol3D amount is one parameter, so the
                                  // lean main can leave vol3D out too
  bool noVolume = false;          // FX_NO_VOLUME: vol3D returns its colour (lean main only)
};

struct ComposedPrograms {
  std::string main;
  // `main` with the relief and the reveal (and, for a look with a volume parameter, vol3D)
  // compiled out, for frames that have them all off: a software renderer pays for code
  // behind a false uniform test. Empty when `main` has none of them.
  std::string leanMain;
  std::string memory;  // empty when the memory is off
  std::string pre;     // empty when the pre-pass is off
  bool genericInertia = false;  // the FX_GENERIC_INERTIA value of `main`
  // Where each piece of each text begins, for naming the origin of compiler errors.
  SourceMap mainMap;
  SourceMap memoryMap;
  SourceMap preMap;
};

// Generic inertia is on unless the look mentions "bodyVel" or "inertia" anywhere (comments
// count): such a look handles body motion itself.
bool LookUsesGenericInertia(std::string_view lookSource);

// The three define lines, separated (not ended) by line breaks.
std::string FeatureDefines(bool genericInertia, bool make3D, bool motionReveal);

// Declarations of the main program: fxUV, fxUV0, revealField, inertiaField, fxInertiaPre.
// Starts and ends with a line break.
std::string_view MainDeclarations();
// Declarations of the memory and pre programs: fxUV, fxUV0, revealField. Ends with a line break.
std::string_view ShortDeclarations();

// The look renamed for the main program: first "void main()" -> "void fxMainVyr()", then every
// "i_uv" -> "fxUV" (plain substring, also inside identifiers and comments). Like the memory
// and pre copies, it ends with a line break (one is added when the look lacks it).
std::string LookBodyText(std::string_view lookSource);

// Each composer records its pieces in `map` when one is given.
std::string ComposeMainText(std::string_view lookSource, const ComposeFeatures& features,
                            const ProgramLibraries& libraries, SourceMap* map = nullptr);
// "#define FX_STATE 1" program; i_uv is left as the look wrote it.
std::string ComposeMemoryText(std::string_view lookSource, const ProgramLibraries& libraries,
                              SourceMap* map = nullptr);
// "#define FX_PRE 1" program; i_uv is left as the look wrote it.
std::string ComposePreText(std::string_view lookSource, const ProgramLibraries& libraries,
                           SourceMap* map = nullptr);

// All texts the features ask for, from the given pieces.
ComposedPrograms ComposePrograms(std::string_view lookSource, const ComposeFeatures& features,
                                 const ProgramLibraries& libraries);

}  // namespace vyr::compose
