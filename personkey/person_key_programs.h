#pragma once
// The person key's matte programs: the one list its passes compile and the reference front
// end checks (the main program is the kit's). Plain text, no GL.
#include <vector>

#include "kit/ffglex/FFGLProgramText.h"

namespace vyr::personkey {

struct PersonKeyProgramTexts {
  ffglex::ProgramText matteStats;
  ffglex::ProgramText boxMean;
  ffglex::ProgramText guideCoefficients;
  ffglex::ProgramText pictureSignature;
  ffglex::ProgramText clippedPicture;
  ffglex::ProgramText lumaLevel;
  ffglex::ProgramText lumaGradient;
  ffglex::ProgramText flowStep;
  ffglex::ProgramText motionCompose;

  std::vector<const ffglex::ProgramText*> All() const;
};

// Composed once, on first use.
const PersonKeyProgramTexts& PersonKeyPrograms();

}  // namespace vyr::personkey
