#pragma once
// Reads a TFLite model file into a Graph.
#include <cstddef>
#include <string>
#include <vector>

#include "network/model/graph.h"

namespace vyr::network {

// Verifies the whole flatbuffer, then translates the operators the kept outputs need (the
// model's outputs named in `outputs`, all of them when it is empty; graph.outputs keeps the
// model's order): sparse weights are densified and float16 weights dequantised into constant
// tensors (DENSIFY and DEQUANTIZE leave the graph), MEAN over height and width and
// AVERAGE_POOL_2D over the whole extent become GlobalAverage, and the shape parameters of
// MEAN, RESIZE_BILINEAR and RESHAPE are checked, then dropped. Tensors are renumbered: the
// graph holds only those its operations use. Anything the graph cannot say (an unknown
// operator, a fused activation other than RELU and RELU6, a stride, padding or layout outside
// it) is refused with `error` saying what and where; `graph` is then left empty. No exceptions.
bool ReadModel(const unsigned char* bytes, std::size_t size, Graph& graph, std::string& error,
               const std::vector<std::string>& outputs = {});

}  // namespace vyr::network
