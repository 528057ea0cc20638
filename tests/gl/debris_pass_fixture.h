#pragma once
// Fixture of the debris pass tests: one pass unit and a fresh, cleared debris state.
#include "framework/debris/debris_state.h"
#include "tests/gl/motion_pass_fixture.h"

namespace vyr::test {

template <class Unit>
class DebrisPassGLTest : public PassUnitGLTest<Unit> {
 protected:
  void SetUp() override {
    PassUnitGLTest<Unit>::SetUp();
    ASSERT_TRUE(state_.Create());
  }
  void TearDown() override {
    state_.Destroy();
    PassUnitGLTest<Unit>::TearDown();
  }

  debris::DebrisState state_;
};

}  // namespace vyr::test
