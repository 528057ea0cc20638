/*
 * Runs a differential check beside the soak: two plugin instances get the same sizes, parameters,
 * input and clock from their own dice. On some frames one twin renders under odd host state
 * applied and undone by OddHostObjects while the other renders in the default state. Compare holds
 * the two pictures against each other inside the area that state leaves drawable. Start must run
 * first with the context current and the shared checker attached; Step makes a pair lazily and
 * Stop tears it down with the host objects.
 */
#include "host/cli/soak_twins.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/cli/frame_driver.h"
#include "host/core/gl_state_contract.h"
#include "host/core/performer.h"
#include "host/core/picture_difference.h"

namespace vyr::host::cli {

namespace {

// The pair renders on about half the soak's frames: two calls each time.
constexpr double kPairStepChance = 0.5;
// Chance that a pair frame draws per-frame odd kinds from PickOddState.
constexpr double kOddFrameChance = 0.4;
// Chance, per pair, that the odd twin uses top-left orientation for its whole life.
constexpr double kTopLeftPairChance = 0.3;
constexpr int kSamples = 4;
// Half of one 8-bit step, the most a multisampled picture may be off by.
constexpr float kMultisampleTolerance = 0.5f / 255.0f;
// Chance, per pair, that both twins get clipped input and the odd one renders with the over-bright
// kind.
constexpr double kOverBrightPairChance = 0.2;
// The light body filters its input before clipping it here and there (a stabilised input
// at a smaller scale, the bloom), and its history carries that on: up to 9/255 was seen. A
// colour kept above its clip is off by far more, and fails the premultiplied check of every
// frame besides. The key clips first and draws its twin's frames exactly (GL test).
constexpr float kOverBrightTolerance = 16.0f / 255.0f;

// Kinds chosen frame by frame; top-left and an over-bright input are chosen once per pair.
constexpr OddHostKind kPerFrameKinds[] = {kOddScissor,     kOddSamplers,   kOddActiveUnit, kOddProgram, kOddBuffers,
                                          kOddMultisample, kOddPixelStore, kOddPadding,    kOddFilters, kOddStencil};
// Of pairs made while the pixel store is among the kinds, those whose odd twin is made under it.
constexpr double kPixelStoreInstanceChance = 0.3;

// Formats a box as x y width height, e.g. {3, 4, 10, 20} gives "3 4 10 20".
std::string BoxText(const std::array<int, 4>& box) {
  return std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
         std::to_string(box[3]);
}

}  // namespace

SoakTwins::SoakTwins(PluginSession* session, ContractChecker* checker, uint64_t seed, unsigned oddKinds,
                     TwinCounts* counts)
    : session_(*session), driver_(session->driver()), checker_(*checker), dice_(seed), oddKinds_(oddKinds),
      counts_(*counts) {}

// Top-left is dropped from the kinds when the plugin does not report it supported, so CreatePair
// never asks for it; the reset puts GL back in the contract state before any twin call.
bool SoakTwins::Start(int sideCap, std::string* error) {
  dice_.SetSideCap(sideCap);
  if (driver_.Capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION) != FF_SUPPORTED) oddKinds_ &= ~unsigned(kOddTopLeft);
  const bool made = objects_.Create(error);
  ResetGLStateToContract();
  return made;
}

// The pair goes first, then the multisampled target and the host objects.
void SoakTwins::Stop() {
  DeletePair();
  multisampled_.Reset();
  objects_.Reset();
}

void SoakTwins::Step(int frame) {
  // Half the soak's frames skip the pair altogether; a pair that could not be made is tried again
  // on a later step.
  if (!dice_.Chance(kPairStepChance)) return;
  if (!live_ && !CreatePair(frame)) return;
  if (dice_.Chance(0.02)) {  // the host's output changes size
    int width = 0, height = 0;
    dice_.PickSize(&width, &height);
    if (!MakeFrames(dice_.PickFrameSize(width, height))) return DeletePair();
    bool resized = true;
    for (Twin& twin : twins_) {
      const FFGLViewportStruct viewport = twin.frame.OutputViewport();
      twin.frame.BindOutput();
      // The plugin call comes before the &&, so both twins are resized even after the first
      // refused.
      const auto resize = [&] { resized = driver_.Resize(twin.id, viewport) && resized; };
      session_.violations().Add(frame, checker_.Run("Resize", resize));
    }
    // Refusals are the soak's to judge; a pair that was refused is compared no more.
    if (!resized) return DeletePair();
  }
  if (dice_.Chance(0.3)) SetParameters(frame, dice_.Int(1, 3));

  const double seconds = NextHostTime();
  barPhase_ = std::fmod(barPhase_ + float(dice_.Uniform(0.0, 0.1)), 1.0f);
  // Both twins share one size, so twin 0's speaks for the pair.
  const FrameHostSize& size = twins_[0].frame.size();
  if (!inputDrawn_ || long(size.inputWidth) * size.inputHeight <= kRedrawnInputPixels) {
    std::vector<uint8_t> rgba;
    // This NextHostTime has no NaN or infinite branch, so seconds goes to the performer as is.
    RenderPerformer(seconds, size.inputWidth, size.inputHeight, &rgba);
    for (Twin& twin : twins_) twin.frame.UploadInput(rgba);
    inputDrawn_ = true;
  }

  OddHostState state;
  if (dice_.Chance(kOddFrameChance)) state = PickOddState(size);
  // A pair with a top-left or over-bright twin always renders that one as the odd twin; other
  // pairs pick which twin is odd each frame.
  const int odd = twins_[oddTwin_].topLeft || overBright_ ? oddTwin_ : dice_.Int(0, 1);
  if (twins_[odd].topLeft) state.kinds |= kOddTopLeft;
  if (overBright_) state.kinds |= kOddOverBright;
  // The default twin renders first. When no kind was picked both render in the default state and
  // are still compared.
  Render(twins_[1 - odd], frame, seconds);
  if (state.kinds) RenderOdd(twins_[odd], frame, seconds, state);
  else Render(twins_[odd], frame, seconds);
  ++counts_.frames;
  if (state.kinds) ++counts_.oddFrames;
  Compare(frame, twins_[odd], state);
}

bool SoakTwins::CreatePair(int frame) {
  int width = 0, height = 0;
  dice_.PickSize(&width, &height);
  // The dice are drawn in a fixed order: sizes, rate, clock, top-left, over-bright, odd twin,
  // pixel store.
  if (!MakeFrames(dice_.PickFrameSize(width, height))) return false;
  rate_ = dice_.PickFrameRate();
  hostSeconds_ = dice_.Uniform(0.0, 5000.0);
  inputDrawn_ = false;
  const bool topLeft = (oddKinds_ & kOddTopLeft) && dice_.Chance(kTopLeftPairChance);
  overBright_ = (oddKinds_ & kOddOverBright) && dice_.Chance(kOverBrightPairChance);
  for (Twin& twin : twins_) {
    // Both twins take the same input range so their inputs stay identical.
    twin.frame.SetInputRange(overBright_ ? FrameHost::InputRange::kClipped : FrameHost::InputRange::kBytes);
  }
  oddTwin_ = dice_.Int(0, 1);
  OddHostState madeUnder;
  // When chosen, only the odd twin is instantiated under the host's pixel store.
  if ((oddKinds_ & kOddPixelStore) && dice_.Chance(kPixelStoreInstanceChance)) madeUnder.kinds = kOddPixelStore;
  live_ = true;  // from here DeletePair cleans up
  for (int i = 0; i < 2; ++i) {
    Twin& twin = twins_[i];
    twin.frame.BindOutput();
    const FFGLViewportStruct viewport = twin.frame.OutputViewport();
    const OddHostState state = i == oddTwin_ ? madeUnder : OddHostState{};
    objects_.Apply(state, twin.frame);
    // Kept state is snapshotted around Instantiate; whatever the call changed is reported with the
    // kinds in force.
    const std::vector<std::string> before = objects_.KeptState();
    session_.violations().Add(frame, checker_.Run("Instantiate", [&] { twin.id = driver_.Instantiate(viewport); }));
    std::vector<std::string> changed = ChangedState(before, objects_.KeptState());
    // Undone right after the call so the odd state never reaches the other twin.
    objects_.Undo(state, twin.frame);
    for (std::string& line : changed) line = "twins: Instantiate under " + OddKindNames(state.kinds) + ": " + line;
    session_.violations().Add(frame, changed);
    if (!twin.id) {
      // A refusal on a size MayRefuse accepts is silent; either way the half-made pair is deleted.
      if (!MayRefuse(twin.frame.size()))
        session_.violations().Add(frame, {"twins: Instantiate: the plugin failed on an ordinary size"});
      DeletePair();
      return false;
    }
    if (topLeft && i == oddTwin_) {
      // The answer cannot be trusted (some kits return failure after enabling it).
      driver_.CallNumber(FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, twin.id);
      twin.topLeft = true;
      twin.frame.SetTopLeftOrigin(true);
    }
  }
  ++counts_.pairs;
  // Parameters are set only after both twins exist, each value to both.
  SetParameters(frame, dice_.Int(0, 8));
  return true;
}

void SoakTwins::DeletePair() {
  // Does nothing when no pair is live, so Stop and failure paths may call it freely.
  if (!live_) return;
  for (Twin& twin : twins_) {
    if (twin.id) {
      twin.frame.BindOutput();
      bool ok = false;
      session_.violations().Add(-1, checker_.Run("Deinstantiate", [&] { ok = driver_.Deinstantiate(twin.id); }));
      if (!ok) session_.violations().Add(-1, {"twins: Deinstantiate: the plugin returned failure"});
    }
    twin.id = nullptr;
    // Orientation is reset before the frame goes, so the next pair starts bottom-left unless
    // picked again.
    twin.topLeft = false;
    twin.frame.SetTopLeftOrigin(false);
    twin.frame.Destroy();
  }
  live_ = false;
}

// Gives both twins frames of the same size; on the first failure it stops and returns false.
bool SoakTwins::MakeFrames(const FrameHostSize& size) {
  for (Twin& twin : twins_) {
    std::string error;
    if (!twin.frame.Create(size, &error)) {
      session_.violations().Add(-1, {"host: " + error});
      return false;
    }
    twin.input = twin.frame.InputTexture();
  }
  // New input textures must get a picture on the next step.
  inputDrawn_ = false;
  ResetGLStateToContract();
  return true;
}

void SoakTwins::SetParameters(int frame, int count) {
  const std::vector<ParameterInfo>& table = session_.parameters();
  if (table.empty()) return;
  for (int i = 0; i < count; ++i) {
    const ParameterInfo& p = table[size_t(dice_.Int(0, int(table.size()) - 1))];
    if (p.IsText()) continue;
    const float value = dice_.RandomValue(p);
    for (Twin& twin : twins_) {
      bool set = false;
      const auto setParameter = [&] { set = driver_.SetParameter(twin.id, p.index, value); };
      // Both twins get the same value; a refusal is logged but the pair is kept.
      session_.violations().Add(frame, checker_.Run("SetParameter", setParameter));
      if (!set) session_.violations().Add(frame, {"twins: SetParameter: the plugin refused " + p.name});
    }
  }
}

// Under 0.03 the clock stands still, 0.03 to 0.05 goes back up to 10 s, 0.05 to 0.06 jumps 1 to
// 100 s, otherwise one frame ahead, e.g. 1/30 = 0.0333 s at rate 30.
double SoakTwins::NextHostTime() {
  const double kind = dice_.Uniform(0.0, 1.0);
  if (kind < 0.03) {
    // stands still
  } else if (kind < 0.05) {
    hostSeconds_ -= dice_.Uniform(0.0, 10.0);
  } else if (kind < 0.06) {
    hostSeconds_ += dice_.Uniform(1.0, 100.0);
  } else {
    hostSeconds_ += 1.0 / rate_;
  }
  return hostSeconds_;
}

OddHostState SoakTwins::PickOddState(const FrameHostSize& size) {
  std::vector<OddHostKind> offered;
  for (OddHostKind kind : kPerFrameKinds) {
    if (oddKinds_ & kind) offered.push_back(kind);
  }
  OddHostState state;
  if (offered.empty()) return state;
  // One offered kind, and in a quarter of frames a second, which may be the same one.
  state.kinds = offered[size_t(dice_.Int(0, int(offered.size()) - 1))];
  if (dice_.Chance(0.25)) state.kinds |= offered[size_t(dice_.Int(0, int(offered.size()) - 1))];
  // The box always lies inside the output: with width 100 and x = 90 its width is 1 to 10. Box and
  // unit are drawn whatever kinds were picked.
  const int x = dice_.Int(0, size.outputWidth - 1), y = dice_.Int(0, size.outputHeight - 1);
  state.scissorBox = {x, y, dice_.Int(1, size.outputWidth - x), dice_.Int(1, size.outputHeight - y)};
  state.activeUnit = dice_.Int(1, 15);
  return state;
}

HostFrame SoakTwins::FrameOf(Twin& twin, double seconds) const {
  HostFrame call;
  call.instance = twin.id;
  call.frame = &twin.frame;
  call.inputs = {&twin.input};
  // Unlike the soak, seconds are always sent as they are, never as milliseconds.
  call.sentTime = seconds;
  call.barPhase = barPhase_;
  return call;
}

void SoakTwins::Render(Twin& twin, int frame, double seconds) {
  twin.ok = DriveHostFrame(driver_, &checker_, &session_.violations(), frame, FrameOf(twin, seconds), &twin.output);
  // So the next render starts from the contract state.
  ResetGLStateToContract();
}

void SoakTwins::RenderOdd(Twin& twin, int frame, double seconds, const OddHostState& requested) {
  ViolationLog& log = session_.violations();
  OddHostState state = requested;
  const FrameHostSize& size = twin.frame.size();
  PrepareHostFrame(driver_, &checker_, &log, frame, FrameOf(twin, seconds));
  uint32_t hostFramebuffer = twin.frame.OutputFramebuffer();
  if (state.kinds & kOddMultisample) {
    std::string error;
    // The multisampled target is kept between frames and remade only when the output size changes.
    if (multisampled_.Matches(size.outputWidth, size.outputHeight) ||
        multisampled_.Create(size.outputWidth, size.outputHeight, kSamples, &error)) {
      multisampled_.BindAndClear();
      hostFramebuffer = multisampled_.Framebuffer();
    } else {
      log.Add(frame, {"host: " + error});
      // Without a target the frame goes on under the remaining kinds, and the prefix below names
      // only those.
      state.kinds &= ~unsigned(kOddMultisample);
    }
  }
  // Drains GL errors from earlier work so only this call's are blamed on the plugin.
  checker_.TakeErrors();
  // Captured before Apply so the contract check below compares against the host's own framebuffer
  // state.
  const HostFramebufferState host = CaptureHostFramebufferState();
  objects_.Apply(state, twin.frame);
  const std::vector<std::string> before = objects_.KeptState();
  const std::vector<FFGLTextureStruct*> inputs = {&twin.input};
  // Called straight on the driver, not through the checker, so the odd bindings stay in force for
  // the call.
  twin.ok = driver_.ProcessFrame(twin.id, inputs, hostFramebuffer);
  std::vector<std::string> lines = ChangedState(before, objects_.KeptState());
  objects_.Undo(state, twin.frame);
  // With the odd bindings taken away again, whatever breaks the contract is the plugin's.
  for (std::string& line : CheckGLStateContract(host)) lines.push_back(std::move(line));
  for (const std::string& error : checker_.TakeErrors()) lines.push_back("GL error: " + error);
  for (std::string& line : lines) line = "twins: ProcessFrame under " + OddKindNames(state.kinds) + ": " + line;
  log.Add(frame, lines);
  ResetGLStateToContract();
  // Resolved after the reset into the twin's own framebuffer, so ReadOutput reads a single-sampled
  // picture like its twin's.
  if (state.kinds & kOddMultisample) multisampled_.ResolveInto(twin.frame.OutputFramebuffer());
  twin.frame.ReadOutput(&twin.output);
  // Drains errors from the resolve and the read so they are not blamed on the next call.
  checker_.TakeErrors();
}

void SoakTwins::Compare(int frame, const Twin& odd, const OddHostState& state) {
  const std::string under = state.kinds ? "under " + OddKindNames(state.kinds) : "in the default state";
  // The odd twin is identified by address; the other is whichever of the two it is not.
  const Twin& other = &odd == &twins_[0] ? twins_[1] : twins_[0];
  if (odd.ok != other.ok) {
    session_.violations().Add(frame, {"twins: " + under + " the plugin " + (odd.ok ? "drew" : "failed") +
                                      " a frame its twin " + (odd.ok ? "failed" : "drew")});
    ++counts_.differences;
    return DeletePair();
  }
  // Both failed: there is nothing to compare and the pair lives on.
  if (!odd.ok) return;
  const FrameHostSize& size = odd.frame.size();
  std::array<int, 4> box = {0, 0, size.outputWidth, size.outputHeight};
  std::string where;
  if (state.kinds & (kOddScissor | kOddStencil)) {
    // The box is in the odd twin's GL rows; the pictures are read top row first.
    const std::array<int, 4>& s = state.scissorBox;
    // Flips the box to top-first rows unless the odd twin is top-left: output height 100, y 10,
    // box height 20 gives top row 70.
    box = {s[0], odd.topLeft ? s[1] : size.outputHeight - s[1] - s[3], s[2], s[3]};
    where = std::string(" inside the ") + (state.kinds & kOddScissor ? "scissor" : "stencil") + " box " + BoxText(s);
  }
  // Several samples per pixel move edges and interpolants by rounding, below what 8 bits
  // per channel show; a picture gone wrong differs by far more.
  float tolerance = state.kinds & kOddMultisample ? kMultisampleTolerance : 0.0f;
  // Over-bright widens whatever tolerance multisampling set; without either, the pictures must
  // match exactly.
  if (overBright_) tolerance = std::max(tolerance, kOverBrightTolerance);
  const PictureDifference d =
      ComparePictures(odd.output, other.output, size.outputWidth, size.outputHeight, box, tolerance);
  if (d.pixels == 0) return;
  // snprintf cuts the text at the buffer's 240 bytes.
  char text[240];
  std::snprintf(text, sizeof text,
                "%ld of %dx%d pixels differ%s, by up to %.4f, first at (%d, %d) from the top left (input %dx%d in %dx%d)",
                d.pixels, size.outputWidth, size.outputHeight, where.c_str(), double(d.largest), d.firstX, d.firstY,
                size.inputWidth, size.inputHeight, size.inputHardwareWidth, size.inputHardwareHeight);
  session_.violations().Add(frame, {"twins: " + under + ": " + text});
  ++counts_.differences;
  // Any difference ends the pair; a new one is made on the next step that runs.
  DeletePair();
}

}  // namespace vyr::host::cli
