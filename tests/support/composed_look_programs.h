#pragma once
// The fragment programs the plugin compiles for its looks, taken from the looks themselves:
// the texts SetupEffect composed, each behind the kit's own fragment-source builder (header,
// effect inputs, one uniform per parameter). Shared by the GL compile test and the glslang test.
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

struct ComposedFragment {
  std::string label;
  std::string source;         // complete fragment text, as the plugin compiles it
  const char* activeUniform;  // read only on the path this program's main must reach
};

// Main and memory programs of the light-body look, main and pre programs of the pre fixture.
inline std::vector<ComposedFragment> ComposedFragmentsOfLooks() {
  ORVE_Lumiveil look;
  PreFixtureLook preLook;
  return {
      {"light-body main", look.BuildFragmentSource(look.GetFragmentShader()), "Stars"},
      {"light-body memory", look.BuildFragmentSource(look.GetMemoryText()), "Trail"},
      {"pre fixture main", preLook.BuildFragmentSource(preLook.GetFragmentShader()), "preTex"},
      {"pre fixture pre", preLook.BuildFragmentSource(preLook.GetPreText()), "maskField"},
  };
}

}  // namespace vyr::test
