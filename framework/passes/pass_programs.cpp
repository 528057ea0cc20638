/*
 * Builds the table of internal pass programs. Each PassProgram pairs a label with its fragment
 * shader, and every text uses the same pass vertex shader. The texts are composed once into a
 * function-local static, so the references PassProgramText returns stay valid for the rest of the
 * program.
 */
#include "framework/passes/pass_programs.h"

#include <array>

#include "glsl/kBlitFS.h"
#include "glsl/kCopyFS.h"
#include "glsl/kFieldBlurFS.h"
#include "glsl/kFieldStabFS.h"
#include "glsl/kFlowTermsFS.h"
#include "glsl/kInertiaFS.h"
#include "glsl/kInputStabFS.h"
#include "glsl/kMaskFS.h"
#include "glsl/kMotionFS.h"
#include "glsl/kPassVS.h"
#include "glsl/kPhysicsFS.h"
#include "glsl/kRevealFS.h"

namespace vyr::passes {

namespace {

// The count relies on the enumerators running from 0 and on kBlit being the last of them; kEntries
// must list them in the same order.
constexpr int kPassProgramCount = int(PassProgram::kBlit) + 1;

struct Entry {
  const char* label;
  const char* fragment;
};

// Indexed by PassProgram.
constexpr std::array<Entry, kPassProgramCount> kEntries = {{
    {"input stabiliser", glsl::kInputStabFS},
    {"mask", glsl::kMaskFS},
    {"field blur", glsl::kFieldBlurFS},
    {"field stabiliser", glsl::kFieldStabFS},
    {"motion field", glsl::kMotionFS},
    {"reveal", glsl::kRevealFS},
    {"flow terms", glsl::kFlowTermsFS},
    {"physics", glsl::kPhysicsFS},
    {"inertia", glsl::kInertiaFS},
    {"copy", glsl::kCopyFS},
    {"blit", glsl::kBlitFS},
}};

std::array<ffglex::ProgramText, kPassProgramCount> Compose() {
  std::array<ffglex::ProgramText, kPassProgramCount> texts;
  for (int i = 0; i < kPassProgramCount; ++i) texts[i] = {kEntries[i].label, glsl::kPassVS, kEntries[i].fragment};
  return texts;
}

}  // namespace

const ffglex::ProgramText& PassProgramText(PassProgram program) {
  // C++ static initialisation runs Compose once, on the first call, even when several threads make
  // that call at once.
  static const std::array<ffglex::ProgramText, kPassProgramCount> texts = Compose();
  return texts[int(program)];
}

std::vector<PassProgram> AllPassPrograms() {
  std::vector<PassProgram> all;
  // Each integer from 0 up to the count converts back to its enumerator, so the list comes out in
  // enum order.
  for (int i = 0; i < kPassProgramCount; ++i) all.push_back(PassProgram(i));
  return all;
}

}  // namespace vyr::passes
