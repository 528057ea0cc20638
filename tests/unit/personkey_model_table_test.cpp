// The model table: the option's labels and the saved indices follow from its rows, and each
// row's grid is its file's input.
#include <gtest/gtest.h>

#include <string>

#include "network/model/model_reader.h"
#include "personkey/model_table.h"
#include "personkey/person_key_parameters.h"

namespace vyr::test {
namespace {

TEST(PersonKeyModelTable, TheModelOptionListsTheRowsInOrderAndSavedIndicesStay) {
  const std::vector<std::string> labels = personkey::PersonKeyParameters()[personkey::kModel].labels;
  ASSERT_EQ(labels.size(), personkey::ModelTable().size());
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i], personkey::ModelTable()[i].label);
    EXPECT_EQ(personkey::ModelIndex(labels[i]), int(i));
  }
  // Hosts save the index: the first two rows keep theirs, new ones come after.
  EXPECT_EQ(personkey::ModelIndex("Full Body"), 0);
  EXPECT_EQ(personkey::ModelIndex("Fast"), 1);
  EXPECT_EQ(personkey::ModelIndex("Stage"), 2);
  EXPECT_EQ(personkey::ModelIndex("Stage Lite"), 3);
  EXPECT_TRUE(personkey::IsPoseModel(2));
  EXPECT_FALSE(personkey::IsPoseModel(0));
  EXPECT_EQ(personkey::ModelIndex("No Such Model"), -1);
}

TEST(PersonKeyModelTable, EachRowsGridIsItsFirstFilesInput) {
  for (const personkey::ModelRow& row : personkey::ModelTable()) {
    SCOPED_TRACE(row.label);
    ASSERT_FALSE(row.files.empty());
    network::Graph graph;
    std::string error;
    ASSERT_TRUE(network::ReadModel(row.files[0].data, row.files[0].size, graph, error)) << error;
    const network::Shape& in = graph.tensors[size_t(graph.input)].shape;
    EXPECT_EQ(in.w, row.gridWidth);
    EXPECT_EQ(in.h, row.gridHeight);
    if (row.kind == personkey::ModelKind::Selfie) {
      EXPECT_EQ(row.files.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace vyr::test
