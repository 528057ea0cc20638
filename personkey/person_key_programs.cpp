#include "personkey/person_key_programs.h"

#include <string>

#include "glsl/kBoxMeanFS.h"
#include "glsl/kGuideCoefficientsFS.h"
#include "glsl/kMatteCommon.h"
#include "glsl/kMatteStatsFS.h"
#include "glsl/kPassVS.h"
#include "glsl/kPictureSignatureFS.h"

namespace vyr::personkey {

namespace {

PersonKeyProgramTexts Compose() {
  PersonKeyProgramTexts texts;
  texts.matteStats = {"matte statistics", glsl::kPassVS,
                      std::string("#version 410 core\n") + glsl::kMatteCommon + glsl::kMatteStatsFS};
  texts.boxMean = {"box mean", glsl::kPassVS, glsl::kBoxMeanFS};
  texts.guideCoefficients = {"guide coefficients", glsl::kPassVS, glsl::kGuideCoefficientsFS};
  texts.pictureSignature = {"picture signature", glsl::kPassVS, glsl::kPictureSignatureFS};
  return texts;
}

}  // namespace

std::vector<const ffglex::ProgramText*> PersonKeyProgramTexts::All() const {
  return {&matteStats, &boxMean, &guideCoefficients, &pictureSignature};
}

const PersonKeyProgramTexts& PersonKeyPrograms() {
  static const PersonKeyProgramTexts texts = Compose();
  return texts;
}

}  // namespace vyr::personkey
