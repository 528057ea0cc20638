#pragma once
// Reads a TFLite person-segmentation model file into a Graph.
#include <cstddef>
#include <string>

#include "network/model/graph.h"

namespace vyr::network {

// Verifies the whole flatbuffer, then takes the operators the graph runner implements:
// float16 weights are dequantised into constant tensors (DEQUANTIZE leaves the graph),
// MEAN over height and width and AVERAGE_POOL_2D over the whole extent become GlobalAverage,
// and the shape parameters of MEAN and RESIZE_BILINEAR are checked, then dropped. Tensors are
// renumbered: the graph holds only those its operations use. Anything else (an unknown
// operator, a fused activation, a stride, padding or layout the runner cannot do) is refused
// with `error` saying what and where; `graph` is then left empty. No exceptions.
bool ReadModel(const unsigned char* bytes, std::size_t size, Graph& graph, std::string& error);

}  // namespace vyr::network
