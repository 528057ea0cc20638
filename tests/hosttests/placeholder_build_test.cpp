/*
 * Checks that the host's process structure keeps its 24-byte size.
 */
#include <gtest/gtest.h>
#include "kit/FFGL.h"
TEST(FFGLLayout, HostStructsHaveTheirFixedSizes) { EXPECT_EQ(sizeof(ProcessOpenGLStruct), 24u); }
