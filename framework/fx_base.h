#pragma once
// FXBase: the framework every look derives from. A look's constructor sets the settings
// (EnableState / EnablePre / EnableHistory), declares its own parameters and calls
// SetupEffect last, which declares the framework's parameters and composes the effect's
// program texts. Construction makes no GL call; the frame pipeline owns every GL object
// from Init until Clean.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/compose/source_map.h"
#include "framework/frame_clock.h"
#include "framework/frame_parameters.h"
#include "kit/ffglqs/FFGLEffect.h"

namespace vyr {

class FramePipeline;

// The effect memory (the look's fxState into a persistent texture).
struct StateSettings {
  bool on = false;
  float scale = 1.0f;  // memory size over the host viewport size, per axis
  int passes = 1;      // memory passes per frame
};

// The pre-pass (the look's fxPre into a smaller texture).
struct PreSettings {
  bool on = false;
  float scale = 0.5f;         // pre size over the render size, per axis
  double budget = 1036800.0;  // most texels (1440 x 720)
  int cellsWidth = 0;         // above 0: the pre-pass has exactly cellsWidth x cellsHeight
  int cellsHeight = 0;
};

// Past input frames handed to the main program, newest first.
struct HistorySettings {
  int frames = 0;           // 0 (off) or 1 to 4
  float scale = 0.5f;       // echo size over the host viewport size, per axis
  float interval = 0.1f;    // seconds between captures
};

// The programs an effect compiles, exactly as compiled; only those switched on.
struct ComposedProgramTexts {
  ffglex::ProgramText main;                     // compiled by the kit
  std::optional<ffglex::ProgramText> leanMain;  // when the main text has the relief or the reveal
  std::optional<ffglex::ProgramText> memory;    // when the memory is on
  std::optional<ffglex::ProgramText> pre;       // when the pre-pass is on

  std::vector<const ffglex::ProgramText*> All() const;
};

// What "Mask kind" in SetupEffect means: where the person comes from.
enum MaskKind : int { kMaskFromAlpha = 0, kMaskFromLumaKey = 1, kMaskFullFrame = 2 };

}  // namespace vyr

class FXBase : public ffglqs::Effect {
 public:
  ~FXBase() override;

  const vyr::StateSettings& GetStateSettings() const { return state_; }
  const vyr::PreSettings& GetPreSettings() const { return pre_; }
  const vyr::HistorySettings& GetHistorySettings() const { return history_; }

  // Recorded by SetupEffect.
  int GetLookMaterial() const { return lookMaterial_; }       // 0 to 9: the row "Auto" selects
  bool IsMotionEnabled() const { return motionEnabled_; }     // framework motion parameters declared
  bool IsGenericInertiaOn() const { return genericInertia_; }  // FX_GENERIC_INERTIA of the main text
  const std::string& GetMemoryText() const { return memoryText_; }  // empty when the memory is off
  const std::string& GetPreText() const { return preText_; }        // empty when the pre-pass is off
  // Composed anew on each call: for Init and for tests, not for frames.
  vyr::ComposedProgramTexts ComposedPrograms() const;
  // Name the origin of a line of the memory / pre program's fragment text in
  // compile errors: the kit's lines, or the piece (look, common library, ...) and its line.
  ffglex::SourceLineNamer NameMemoryLines() const;
  ffglex::SourceLineNamer NamePreLines() const;

  // The current value of the parameter with exactly this name; 0 when there is none (so an
  // undeclared "Studio_3D" or "Motion_Mode" reads as off).
  float GetParamValue(const std::string& name) const;

  vyr::FrameClock& GetFrameClock() { return frameClock_; }
  // Handles to the parameters the frame reads, recorded by SetupEffect.
  const vyr::FrameworkParams& GetFrameworkParams() const { return frameworkParams_; }

 protected:
  FXBase();

  // Settings a look sets in its constructor, before SetupEffect.
  void EnableState(float memoryScale, int memoryPasses);
  void EnablePre(float preScale = 0.5f, double preBudget = 1036800.0, int cellsWidth = 0, int cellsHeight = 0);
  // echoFrames is kept within 1 to 4.
  void EnableHistory(int echoFrames, float echoScale = 0.5f, float echoInterval = 0.1f);
  // Every vol3D call of the look takes this parameter as its amount, so frames with it at
  // 0.001 or less may be drawn by a program without vol3D.
  void SetVolumeParameter(const std::string& name) { volumeParameter_ = name; }

  // The last call of a look's constructor: declares the framework parameters after the
  // look's, gives every parameter its display name and composes the program texts. The
  // look material is clamped to 0..9; mask kind only picks the "Scope" and "Mask_Source"
  // defaults.
  void SetupEffect(const std::string& lookSource, bool reliefRequest, int lookMaterial, int maskKind);

  // The kit's GL hooks, handed to the frame pipeline.
  FFResult Init() override;
  FFResult Render(const ProcessOpenGLStruct& frame) override;
  void Clean() override;

  // Hooks for looks, empty here. Called by the frame: right before and right after the
  // main program's draw, and once after the analysis passes with the host viewport back.
  virtual void BeforeMainDraw() {}
  virtual void AfterMainDraw() {}
  virtual void AfterAnalysis() {}

 private:
  friend class vyr::FramePipeline;

  void DeclareFrameworkParams(bool reliefRequest, int maskKind);
  // Appends `param` and returns its handle.
  template <class P>
  const P* Declare(std::shared_ptr<P> param) {
    const P* handle = param.get();
    AddParam(std::move(param));
    return handle;
  }

  vyr::StateSettings state_;
  vyr::PreSettings pre_;
  vyr::HistorySettings history_;
  int lookMaterial_ = 0;
  bool motionEnabled_ = false;
  bool genericInertia_ = false;
  std::string leanMainText_;  // the main text without the relief and the reveal; empty: it has neither
  std::string volumeParameter_;
  std::string memoryText_;
  std::string preText_;
  vyr::compose::SourceMap memoryMap_;
  vyr::compose::SourceMap preMap_;
  vyr::FrameClock frameClock_;
  vyr::FrameworkParams frameworkParams_;
  std::unique_ptr<vyr::FramePipeline> pipeline_;
};
