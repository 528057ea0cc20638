/*
 * Builds the texts of the nine matte programs once and hands out the same copy to every caller.
 * Compose pairs each fragment text with the shared vertex text and a name. PersonKeyPrograms keeps
 * the result in a function-local static, built on the first call, so the passes' Init calls all
 * compile the same texts. All lists the members' addresses in declaration order.
 */
#include "personkey/person_key_programs.h"

#include <string>

#include "glsl/kBoxMeanFS.h"
#include "glsl/kClippedPictureFS.h"
#include "glsl/kFlowStepFS.h"
#include "glsl/kGuideCoefficientsFS.h"
#include "glsl/kMatteCommon.h"
#include "glsl/kLumaGradientFS.h"
#include "glsl/kLumaLevelFS.h"
#include "glsl/kMatteStatsFS.h"
#include "glsl/kMotionComposeFS.h"
#include "glsl/kPassVS.h"
#include "glsl/kPictureSignatureFS.h"

namespace vyr::personkey {

namespace {

PersonKeyProgramTexts Compose() {
  PersonKeyProgramTexts texts;
  // Fragment texts that use the shared matte code get the version line put in front of
  // kMatteCommon, since a GLSL version directive must come before any other code; the other texts
  // are used as they stand.
  texts.matteStats = {"matte statistics", glsl::kPassVS,
                      std::string("#version 410 core\n") + glsl::kMatteCommon + glsl::kMatteStatsFS};
  texts.boxMean = {"box mean", glsl::kPassVS, glsl::kBoxMeanFS};
  texts.guideCoefficients = {"guide coefficients", glsl::kPassVS, glsl::kGuideCoefficientsFS};
  texts.pictureSignature = {"picture signature", glsl::kPassVS, glsl::kPictureSignatureFS};
  texts.clippedPicture = {"clipped picture", glsl::kPassVS,
                          std::string("#version 410 core\n") + glsl::kMatteCommon + glsl::kClippedPictureFS};
  texts.lumaLevel = {"luma level", glsl::kPassVS,
                     std::string("#version 410 core\n") + glsl::kMatteCommon + glsl::kLumaLevelFS};
  texts.lumaGradient = {"luma gradient", glsl::kPassVS, glsl::kLumaGradientFS};
  texts.flowStep = {"flow step", glsl::kPassVS, glsl::kFlowStepFS};
  texts.motionCompose = {"motion compose", glsl::kPassVS, glsl::kMotionComposeFS};
  return texts;
}

}  // namespace

// The pointers stay valid only as long as this struct lives; for the static returned by
// PersonKeyPrograms, that is the rest of the program.
std::vector<const ffglex::ProgramText*> PersonKeyProgramTexts::All() const {
  return {&matteStats, &boxMean,      &guideCoefficients, &pictureSignature, &clippedPicture,
          &lumaLevel,  &lumaGradient, &flowStep,          &motionCompose};
}

const PersonKeyProgramTexts& PersonKeyPrograms() {
  static const PersonKeyProgramTexts texts = Compose();
  return texts;
}

}  // namespace vyr::personkey
