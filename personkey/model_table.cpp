/*
 * Holds the one static table of offered models. The option labels, the lookup from label to index
 * and the pose test are all derived from it.
 */
#include "personkey/model_table.h"

namespace vyr::personkey {

const std::vector<ModelRow>& ModelTable() {
  using network::EmbeddedModel;
  using network::PersonModel;
  using network::PoseModel;
  // Built once on first call as a function-local static. Pose rows list the detector and then the
  // landmark model. Grid sizes are width then height, so Fast is 256 wide and 144 high.
  static const std::vector<ModelRow> rows = {
      {"Full Body", ModelKind::Selfie, {EmbeddedModel(PersonModel::FullBody)}, 256, 256},
      {"Fast", ModelKind::Selfie, {EmbeddedModel(PersonModel::Fast)}, 256, 144},
      // The stage mode: the detector over the whole frame, then a landmark model per performer.
      {"Stage", ModelKind::Pose, {EmbeddedModel(PoseModel::Detector), EmbeddedModel(PoseModel::LandmarkFull)}, 224, 224},
      {"Stage Lite", ModelKind::Pose, {EmbeddedModel(PoseModel::Detector), EmbeddedModel(PoseModel::LandmarkLite)}, 224,
       224},
  };
  return rows;
}

std::vector<std::string> ModelLabels() {
  std::vector<std::string> labels;
  for (const ModelRow& row : ModelTable()) labels.push_back(row.label);
  return labels;
}

int ModelIndex(const std::string& label) {
  const std::vector<ModelRow>& rows = ModelTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The match is exact and case-sensitive, and the first matching row wins.
    if (label == rows[i].label) return int(i);
  }
  return -1;
}

bool IsPoseModel(int model) {
  const std::vector<ModelRow>& rows = ModelTable();
  // Out-of-range indices, including -1 from ModelIndex, count as not pose.
  return model >= 0 && size_t(model) < rows.size() && rows[size_t(model)].kind == ModelKind::Pose;
}

}  // namespace vyr::personkey
