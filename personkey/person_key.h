#pragma once
// The person key: the input with a person matte as alpha, premultiplied. Each frame the
// picture's signature tells a cut, the segmentation network does its share of an answer
// (the last finished answer is carried, moved with the picture's coarse motion; a cut makes
// it do a whole one) or, with a stage
// model, the stage mode tracks each performer and gives its matte; the matte is steadied
// and refined on its grid, and the main program enlarges it along the picture's edges,
// shapes it and multiplies the input by it.
#include <array>
#include <memory>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/gl_limits.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglqs/FFGLEffect.h"
#include "kit/ffglqs/FFGLParams.h"
#include "network/gpu/person_network.h"
#include "personkey/answer_motion.h"
#include "personkey/clipped_picture_pass.h"
#include "personkey/cut_detector.h"
#include "personkey/model_networks.h"
#include "personkey/network_schedule.h"
#include "personkey/person_key_parameters.h"
#include "personkey/person_matte.h"
#include "personkey/picture_motion.h"
#include "personkey/picture_signature_pass.h"
#include "personkey/stage/stage_key.h"

class VYR_PersonKey : public ffglqs::Effect {
 public:
  VYR_PersonKey();
  ~VYR_PersonKey() override = default;

 protected:
  // Builds the matte passes and the selected model's network.
  FFResult Init() override;
  FFResult Render(const ProcessOpenGLStruct& frame) override;
  void Clean() override;

 private:
  // The whole-frame network of the selected model (a stage model's blob seeds come from
  // "Full Body"), made on first use; null when it cannot be (a failed build is not tried
  // again while the model stays selected).
  vyr::network::PersonNetwork* SelectedNetwork();
  // The stage mode's matte of this frame; 0 when it cannot be made.
  GLuint StageMatte(const FFGLTextureStruct& input, float maxU, float maxV, vyr::network::PersonNetwork* selfie);
  // The matte passes and the main program, with the guard of the frame in place.
  FFResult Key(const FFGLTextureStruct& input, float maxU, float maxV);
  // After a cut nothing carried over belongs to the new picture: the network runs now and
  // the steadying starts again.
  void RestartOnCut(const FFGLTextureStruct& input, float maxU, float maxV);
  // Nothing carried over is kept: the next frame runs the whole network, unmoved.
  void StartAfresh();
  // The network's share of this frame's work, and the motion the answer in use is moved by.
  bool RunNetwork(vyr::network::PersonNetwork& network, const FFGLTextureStruct& input, float maxU, float maxV);

  std::array<std::shared_ptr<ffglqs::Param>, vyr::personkey::kParameterCount> params_;
  vyr::personkey::ModelNetworks networks_;
  vyr::personkey::PersonMatte matte_;
  vyr::personkey::NetworkSchedule schedule_;
  vyr::personkey::ClippedPicturePass clipped_;
  vyr::personkey::PictureSignaturePass signature_;
  vyr::personkey::CutDetector cuts_;
  vyr::personkey::PictureMotion motion_;
  vyr::personkey::AnswerMotion answerMotion_;
  vyr::personkey::stage::StageKey stage_;
  vyr::gpu::GLLimits limits_;  // the host context's, queried at Init
  // The host's picture is read through it, whatever filtering the host's texture has.
  ffglex::GLSampler pictureSampler_;
  GLuint probability_ = 0;  // the last answer, owned by the network that gave it
  int keyedModel_ = -1;     // the model probability_ came from
};
