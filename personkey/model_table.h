#pragma once
// The models the key offers, one row each: a model's identity written once. The "Model"
// option lists the labels in row order and hosts save the index chosen, so rows are only
// ever appended; the key's networks are indexed alike. Plain data, no GL.
#include <string>
#include <vector>

#include "network/models/embedded_models.h"

namespace vyr::personkey {

enum class ModelKind {
  Selfie,  // one network: the whole frame in, a person's probability on its grid out
  Pose,    // a pipeline of several networks: bodies found, then each one's landmarks
};

struct ModelRow {
  const char* label;
  ModelKind kind;
  std::vector<network::ModelBytes> files;  // embedded, in the order the pipeline runs them
  int gridWidth, gridHeight;               // the first network's input
};

const std::vector<ModelRow>& ModelTable();

// The labels in row order: the "Model" option's.
std::vector<std::string> ModelLabels();

// The index of the row labelled `label`; -1 when no row is.
int ModelIndex(const std::string& label);

// Whether row `model` is a pose pipeline (the stage mode) rather than a selfie network.
bool IsPoseModel(int model);

}  // namespace vyr::personkey
