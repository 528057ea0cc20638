#pragma once
// The stage mode's programs: the one list its passes compile and the reference front end
// checks. Each fragment text starts with the constants of the C++ that owns them
// (stage_geometry.h, detector_decoding.h, landmark_outputs.h, stage_track_state.h,
// one_euro_filter.h), so the GLSL and its reference cannot drift apart. Plain text, no GL.
#include <vector>

#include "kit/ffglex/FFGLProgramText.h"

namespace vyr::personkey::stage {

struct StageProgramTexts {
  ffglex::ProgramText detectorInput;
  ffglex::ProgramText crop;
  ffglex::ProgramText candidates;
  ffglex::ProgramText blobCandidates;
  ffglex::ProgramText seedTracks;
  ffglex::ProgramText trackUpdate;
  ffglex::ProgramText matteUnion;
  ffglex::ProgramText matteSettle;
  ffglex::ProgramText tracksView;

  std::vector<const ffglex::ProgramText*> All() const;
};

// Composed once, on first use.
const StageProgramTexts& StagePrograms();

}  // namespace vyr::personkey::stage
