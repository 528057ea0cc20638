#pragma once
// Which of the variants a model file may hold the passes run: the one place that turns an
// operation down for what it is (its options, its axes), whatever the reader kept. Plain
// C++, no GL.
#include <string>

#include "network/model/graph.h"

namespace vyr::network {

// Empty when the passes run `op` of `graph`; otherwise why not, naming the operation by its
// output tensor: "'conv_7' has fused activation TANH, which the passes do not run".
std::string WhyNotRunnable(const Graph& graph, const Operation& op);

}  // namespace vyr::network
