// The whole graph on the CPU reference, on real photographs: the matte against person
// outlines drawn by hand (tests/fixtures/person_photos), for both models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "host/core/png_io.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/network_reference.h"
#include "tests/support/person_photos.h"

namespace {

using namespace vyr;
using network::PersonModel;
using test::EmbeddedGraph;

// The reference's matte at the photograph's size.
std::vector<float> Matte(const network::Graph& graph, const test::Photo& photo) {
  const network::Shape in = graph.tensors[graph.input].shape;
  const network::Tensor input = test::reference::PrepareInput(photo.rgba, photo.width, photo.height, in.h, in.w);
  const std::vector<network::Tensor> tensors = test::reference::RunGraph(graph, input);
  return test::MatteAtSize(tensors[graph.outputs[0]], photo.width, photo.height);
}

// Green where matte and outline agree, red where only the matte has the person, blue where
// only the outline has.
std::string WriteComparison(const std::string& name, const test::Photo& photo, const std::vector<float>& matte,
                            const std::vector<uint8_t>& truth) {
  host::Image image{photo.width, photo.height, photo.rgba};
  for (size_t i = 0; i < matte.size(); ++i) {
    const bool person = matte[i] > 0.5f;
    if (!person && !truth[i]) continue;
    uint8_t* p = &image.rgba[i * 4];
    const int tint = person && truth[i] ? 1 : person ? 0 : 2;
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] / 2 + (c == tint ? 127 : 0));
  }
  const std::string path = testing::TempDir() + "person_matte_" + name + ".png";
  std::string error;
  return host::WritePng(path, image, &error) ? path : error;
}

TEST(NetworkReferencePhoto, MatteCoversTheHandDrawnPerson) {
  std::map<std::string, std::vector<test::Polygon>> outlines;
  std::string error;
  ASSERT_TRUE(test::ReadPersonPolygons(VYR_PERSON_POLYGONS, outlines, error)) << error;
  struct Case {
    const char* picture;
    std::string path;
    PersonModel model;
    double minimumIou;  // a little under what the reference measured (in the comment)
  };
  const std::string skimage = VYR_SKIMAGE_DATA_DIR;
  const std::string opencv = VYR_OPENCV_SAMPLES_DIR;
  const Case cases[] = {
      {"astronaut", skimage + "/astronaut.png", PersonModel::FullBody, 0.72},  // 0.747: the helmet she holds counts as her
      {"astronaut", skimage + "/astronaut.png", PersonModel::Fast, 0.72},       // 0.746
      {"camera", skimage + "/camera.png", PersonModel::FullBody, 0.90},        // 0.925
      {"camera", skimage + "/camera.png", PersonModel::Fast, 0.86},            // 0.886
      {"messi5", opencv + "/messi5.jpg", PersonModel::FullBody, 0.62},        // 0.646: the ball and the turf by it count
      {"messi5", opencv + "/messi5.jpg", PersonModel::Fast, 0.80},            // 0.825
  };
  const std::map<PersonModel, network::Graph> graphs = {
      {PersonModel::FullBody, EmbeddedGraph(PersonModel::FullBody)}, {PersonModel::Fast, EmbeddedGraph(PersonModel::Fast)}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.picture) + (c.model == PersonModel::Fast ? "_fast" : "_full_body");
    SCOPED_TRACE(name);
    test::Photo photo;
    ASSERT_TRUE(test::LoadPhoto(c.path, photo, error)) << error;
    ASSERT_EQ(outlines.count(c.picture), 1u);
    const std::vector<uint8_t> truth = test::RasterisePolygons(outlines[c.picture], photo.width, photo.height);
    const std::vector<float> matte = Matte(graphs.at(c.model), photo);
    const double iou = test::IntersectionOverUnion(matte, 0.5f, truth);
    RecordProperty(name, std::to_string(iou));
    std::printf("%s: intersection over union %.3f\n", name.c_str(), iou);
    EXPECT_GE(iou, c.minimumIou) << WriteComparison(name, photo, matte, truth);
  }
}

// The transposed convolution's filter is read [O, KH, KW, I] and applied unflipped: each
// input pixel's 2x2 block. A flipped reading would put the trained sub-pixel detail on the
// wrong side and show as steps between the blocks, so on a real photograph the filter as
// read must give the smoothest logits across block borders.
TEST(NetworkReferencePhoto, TransposedFilterAsReadIsSmoothestAcrossBlocks) {
  test::Photo photo;
  std::string error;
  ASSERT_TRUE(test::LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png", photo, error)) << error;
  for (PersonModel model : {PersonModel::FullBody, PersonModel::Fast}) {
    const network::Graph graph = EmbeddedGraph(model);
    const network::Shape in = graph.tensors[graph.input].shape;
    const std::vector<network::Tensor> tensors = test::reference::RunGraph(
        graph, test::reference::PrepareInput(photo.rgba, photo.width, photo.height, in.h, in.w));
    const network::Operation& transpose = graph.operations[graph.operations.size() - 2];
    ASSERT_EQ(transpose.kind, network::OpKind::TransposeConvBias);
    const network::Tensor& filter = graph.tensors[transpose.inputs[1]];
    const int channels = filter.shape.c;
    double asRead = 0;
    for (int flip = 0; flip < 4; ++flip) {  // bit 0 flips rows, bit 1 columns
      network::Tensor flipped = filter;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int from = ((flip & 1 ? 1 - dy : dy) * 2 + (flip & 2 ? 1 - dx : dx)) * channels;
          std::copy_n(filter.values.begin() + from, channels, flipped.values.begin() + (dy * 2 + dx) * channels);
        }
      }
      const network::Tensor logits = test::reference::TransposeConvBias(
          tensors[transpose.inputs[0]], flipped, graph.tensors[transpose.inputs[2]], 2, 2, transpose.padding);
      double acrossBlocks = 0;
      const int w = logits.shape.w, h = logits.shape.h;
      const auto at = [&](int y, int x) { return logits.values[size_t(y) * w + x]; };
      for (int y = 0; y < h; ++y) {
        for (int x = 1; x + 1 < w; x += 2) acrossBlocks += std::fabs(at(y, x) - at(y, x + 1));
      }
      for (int y = 1; y + 1 < h; y += 2) {
        for (int x = 0; x < w; ++x) acrossBlocks += std::fabs(at(y, x) - at(y + 1, x));
      }
      if (flip == 0) asRead = acrossBlocks;
      else EXPECT_LT(asRead, acrossBlocks) << "flip " << flip;
    }
  }
}

// Pictures without a person: the matte is a probability, and a plain building is left out
// (0.007 and 0.000 measured). The models claim large parts of fruits and a room, printed.
TEST(NetworkReferencePhoto, MatteOfPicturesWithoutPeopleIsAProbability) {
  const std::string opencv = VYR_OPENCV_SAMPLES_DIR;
  for (PersonModel model : {PersonModel::FullBody, PersonModel::Fast}) {
    const network::Graph graph = EmbeddedGraph(model);
    for (const char* picture : {"fruits.jpg", "home.jpg", "building.jpg"}) {
      test::Photo photo;
      std::string error;
      ASSERT_TRUE(test::LoadPhoto(opencv + "/" + picture, photo, error)) << error;
      const std::vector<float> matte = Matte(graph, photo);
      for (float v : matte) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << picture << ": " << v;
      if (std::string(picture) == "building.jpg") {
        EXPECT_LT(test::FractionAbove(matte, 0.5f), 0.03f) << "a building is no person";
      }
      std::printf("%s (%s): %.3f of the picture above 0.5\n", picture,
                  model == PersonModel::Fast ? "fast" : "full body", test::FractionAbove(matte, 0.5f));
    }
  }
}

}  // namespace
