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
// tensors (DENSIFY and DEQUANTIZE leave the graph), and the shape parameters of MEAN,
// RESIZE_BILINEAR, PAD and RESHAPE become the operation's fields or its output's shape.
// Every option is kept as the file says it (strides, dilations, fused activations, depth
// multipliers, windows, axes, resize flags): which of them the passes run is the plan's to
// say. Tensors are renumbered: the graph holds only those its operations use. What is
// malformed or what the graph cannot hold at all (an unknown operator, missing options, the
// wrong number of operands, shapes that do not match, non-float data, a rank above four) is
// refused with `error` saying what and where; `graph` is then left empty. No exceptions.
bool ReadModel(const unsigned char* bytes, std::size_t size, Graph& graph, std::string& error,
               const std::vector<std::string>& outputs = {});

}  // namespace vyr::network
