#pragma once
// The programs the plugin compiles for its looks, taken from the looks themselves: each look's
// ComposedPrograms(), the list its Init compiles. Shared by the GL compile test and the glslang
// test.
#include <string>
#include <vector>

#include "framework/fx_base.h"
#include "looks/orve_lumiveil.h"

namespace vyr::test {

// A look with a pre-pass (the light-body look has none), so a pre program is composed too.
class PreFixtureLook : public FXBase {
 public:
  PreFixtureLook() {
    EnablePre();
    SetupEffect(
        "vec4 fxPre(vec2 uv) { return vec4(field(uv).rgb, 1.0) * pow(uv.x, 2.0); }\n"
        "void main() { fragColor = preAt(i_uv / maxUV) * srcPM(i_uv / maxUV).a; }\n",
        true, 0, kMaskFromAlpha);
  }
};

// A look whose second exact "void main()" survives composition: its main text cannot compile.
class TwoMainsLook : public FXBase {
 public:
  TwoMainsLook() {
    SetupEffect(
        "void main() { fragColor = vec4(1.0); }\n"
        "void main() { fragColor = vec4(0.0); }\n",
        true, 0, kMaskFromAlpha);
  }
};

// Every program of the light-body look, then of the pre fixture, labelled "<look> <program>".
inline std::vector<ffglex::ProgramText> ComposedProgramsOfLooks() {
  std::vector<ffglex::ProgramText> all;
  auto append = [&all](const std::string& lookName, const FXBase& look) {
    const ComposedProgramTexts programs = look.ComposedPrograms();
    for (const ffglex::ProgramText* program : programs.All()) {
      all.push_back(*program);
      all.back().label = lookName + " " + program->label;
    }
  };
  append("light-body", ORVE_Lumiveil());
  append("pre fixture", PreFixtureLook());
  return all;
}

}  // namespace vyr::test
