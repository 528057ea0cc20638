/*
 * Exercises FFGLShader: compiling, setting uniforms by name, reporting failures per stage, and the
 * ProgramSharingTable, which lets shaders with identical text in one context hold a single GL
 * program. Sharing is reference-counted: FreeGLResources drops one holder, and the program is
 * deleted only with the last one. A recompile releases the old program and forgets its cached
 * uniform locations. The table is shared across tests, so the counting tests record EntryCount
 * first and compare against it. The lookup key joins the stage sources and transform-feedback
 * varyings with separator bytes.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "kit/ffglex/FFGLProgramSharingTable.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using ffglex::ProgramSharingTable;

const char* const kVS = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
void main() { gl_Position = vPosition; }
)";

// Each test program gets its own text so tests never share entries by accident.
std::string FS(const std::string& tag) {
  // The tag sits in a GLSL comment, so it changes the text and therefore the sharing key without
  // changing what compiles. All four uniforms are used in main, so the linker keeps them and each
  // one has a location.
  return "#version 410 core\n// " + tag +
         "\nuniform float f; uniform vec2 v2; uniform vec4 v4; uniform int i;\n"
         "out vec4 fragColor;\nvoid main() { fragColor = v4 + vec4(f, v2, float(i)); }\n";
}

class FFGLShaderGLTest : public GLTest {};

TEST_F(FFGLShaderGLTest, CompilesAndSetsUniformsByName) {
  ffglex::FFGLShader shader;
  ASSERT_TRUE(shader.Compile(kVS, FS("uniforms")));
  EXPECT_TRUE(shader.IsReady());
  EXPECT_TRUE(glIsProgram(shader.GetGLID()));
  // Setters work without the program being current.
  shader.Set("f", 0.25f);
  shader.Set("v2", 1.5f, -2.0f);
  shader.Set("v4", 1.0f, 2.0f, 3.0f, 4.0f);
  shader.Set("i", 7);
  shader.Set("notDeclared", 3.0f);  // ignored
  shader.Set("notDeclared", 3);
  EXPECT_NO_GL_ERROR("setting uniforms");
  GLuint program = shader.GetGLID();
  float f = 0, v2[2] = {}, v4[4] = {};
  GLint i = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "f"), &f);
  glGetUniformfv(program, glGetUniformLocation(program, "v2"), v2);
  glGetUniformfv(program, glGetUniformLocation(program, "v4"), v4);
  glGetUniformiv(program, glGetUniformLocation(program, "i"), &i);
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(v2[0], 1.5f);
  EXPECT_EQ(v2[1], -2.0f);
  EXPECT_EQ(v4[3], 4.0f);
  EXPECT_EQ(i, 7);
  // FindUniform gives -1 for a name the linked program lacks, so the two Set calls on notDeclared
  // have no location to write.
  EXPECT_EQ(shader.FindUniform("notDeclared"), -1);
  EXPECT_GE(shader.FindUniform("v4"), 0);
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  // Zero here shows that the setters left no program current after writing the uniforms.
  EXPECT_EQ(current, 0);
  shader.FreeGLResources();
  EXPECT_FALSE(shader.IsReady());
  EXPECT_FALSE(glIsProgram(program));
}

struct CompileFailureCase {
  const char* name;
  std::string vertex;
  std::string geometry;
  std::string fragment;
  // Text that stdout must begin with. The Link case expects the fragment prefix, so a link failure
  // is reported under the fragment stage.
  const char* prefix;
};

class FFGLShaderFailureGLTest : public GLTest, public ::testing::WithParamInterface<CompileFailureCase> {};

TEST_P(FFGLShaderFailureGLTest, ReportsTheStageOnStandardOutput) {
  const CompileFailureCase& c = GetParam();
  // A failed compile must add no entry to the sharing table, so the count is taken before the
  // compile and compared after it.
  size_t entries = ProgramSharingTable::EntryCount();
  ffglex::FFGLShader shader;
  ::testing::internal::CaptureStdout();
  bool compiled = shader.Compile(c.vertex, c.geometry, c.fragment, {});
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(compiled);
  EXPECT_FALSE(shader.IsReady());
  EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
  // The output must be longer than the prefix plus one character, so some driver log text follows
  // the prefix.
  EXPECT_GT(out.size(), std::string(c.prefix).size() + 1) << "driver log missing: " << out;
  EXPECT_EQ(ProgramSharingTable::EntryCount(), entries);
  shader.FreeGLResources();
}

const char* const kBrokenGS = "#version 410 core\nlayout(triangles) in;\nvoid main() { nonsense; }\n";
// A pass-through geometry stage that does compile, so the Link case can fail only at link time,
// through the fragment stage.
const char* const kPassGS = R"(#version 410 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main() { for (int k = 0; k < 3; ++k) { gl_Position = gl_in[k].gl_Position; EmitVertex(); } }
)";
// Compiles (a prototype is enough) but cannot link: the function is never defined.
const char* const kUnlinkableFS = R"(#version 410 core
vec4 neverDefined();
out vec4 fragColor;
void main() { fragColor = neverDefined(); }
)";

// The last argument names each instantiation after its case's name field, for example the Vertex
// suffix for the first case.
INSTANTIATE_TEST_SUITE_P(
    Stages, FFGLShaderFailureGLTest,
    ::testing::Values(
        CompileFailureCase{"Vertex", "#version 410 core\nvoid main() { gl_Position = undefinedThing; }\n", "",
                           FS("vertex failure"), "Vertex Shader error: "},
        CompileFailureCase{"Geometry", kVS, kBrokenGS, FS("geometry failure"), "Geometry Shader error: "},
        CompileFailureCase{"Fragment", kVS, "", "#version 410 core\nout vec4 fragColor;\nvoid main() { bad }\n",
                           "Fragment Shader error: "},
        CompileFailureCase{"Link", kVS, kPassGS, kUnlinkableFS, "Fragment Shader error: "}),
    [](const ::testing::TestParamInfo<CompileFailureCase>& info) { return info.param.name; });

TEST_F(FFGLShaderGLTest, RefusesMissingSourcesWithoutGLWork) {
  ffglex::FFGLShader shader;
  // A missing vertex or fragment source each makes Compile return false, and the shader stays not
  // ready after both attempts.
  EXPECT_FALSE(shader.Compile("", FS("empty vertex")));
  EXPECT_FALSE(shader.Compile(kVS, ""));
  EXPECT_FALSE(shader.IsReady());
}

TEST_F(FFGLShaderGLTest, IdenticalSourcesShareOneProgramUntilTheLastRelease) {
  size_t entries = ProgramSharingTable::EntryCount();
  ffglex::FFGLShader first, second;
  ASSERT_TRUE(first.Compile(kVS, FS("shared")));
  first.Set("f", 1.0f);  // fills the location cache before the sharing hit below
  ASSERT_TRUE(second.Compile(kVS, FS("shared")));
  // There is one entry for both shaders: the second Compile finds the first's text and receives
  // the same program name.
  EXPECT_EQ(ProgramSharingTable::EntryCount(), entries + 1);
  EXPECT_EQ(first.GetGLID(), second.GetGLID());
  EXPECT_EQ(first.SharedReferenceCount(), 2);
  GLuint program = first.GetGLID();

  first.FreeGLResources();
  EXPECT_FALSE(first.IsReady());
  EXPECT_TRUE(glIsProgram(program)) << "the second holder still uses it";
  EXPECT_EQ(second.SharedReferenceCount(), 1);
  second.Set("f", 0.5f);
  EXPECT_NO_GL_ERROR("setting a uniform on the surviving holder");

  // The last release deletes the program and removes its entry, so the count returns to where it
  // started.
  second.FreeGLResources();
  EXPECT_FALSE(glIsProgram(program));
  EXPECT_EQ(ProgramSharingTable::EntryCount(), entries);
}

TEST_F(FFGLShaderGLTest, RecompilingReleasesTheOldProgramAndForgetsLocations) {
  ffglex::FFGLShader shader, other;
  // other compiles text B first, so the recompile of shader below becomes a sharing hit on other's
  // program.
  ASSERT_TRUE(other.Compile(kVS, FS("recompile B")));
  ASSERT_TRUE(shader.Compile(kVS, FS("recompile A")));
  GLuint oldProgram = shader.GetGLID();
  shader.Set("v4", 1.0f, 1.0f, 1.0f, 1.0f);
  // A hit on another text: the cached location of the old program must not be reused.
  ASSERT_TRUE(shader.Compile(kVS, FS("recompile B")));
  // shader was the only holder of text A, so the recompile deleted that program.
  EXPECT_FALSE(glIsProgram(oldProgram));
  EXPECT_EQ(shader.GetGLID(), other.GetGLID());
  // The value is read back through other's handle, which is the same program. A 9 in w shows that
  // the write reached B at B's own location.
  shader.Set("v4", 0.0f, 0.0f, 0.0f, 9.0f);
  float v4[4] = {};
  glGetUniformfv(other.GetGLID(), glGetUniformLocation(other.GetGLID(), "v4"), v4);
  EXPECT_EQ(v4[3], 9.0f);
  shader.FreeGLResources();
  other.FreeGLResources();
}

TEST_F(FFGLShaderGLTest, AProgramDeletedBehindTheTablesBackIsNotHandedOut) {
  ffglex::FFGLShader first, second;
  ASSERT_TRUE(first.Compile(kVS, FS("deleted elsewhere")));
  // Deleting the program outside the wrapper leaves its entry in the table. The second Compile
  // must detect this and link a fresh program, which then has a reference count of 1.
  glDeleteProgram(first.GetGLID());
  ASSERT_TRUE(second.Compile(kVS, FS("deleted elsewhere")));
  EXPECT_TRUE(glIsProgram(second.GetGLID()));
  EXPECT_EQ(second.SharedReferenceCount(), 1);
  // GL may hand the deleted name out again; the stale entry must not delete its new owner.
  first.FreeGLResources();
  EXPECT_TRUE(glIsProgram(second.GetGLID()));
  second.FreeGLResources();
}

TEST_F(FFGLShaderGLTest, AnotherContextNeverGetsTheEntry) {
  size_t entries = ProgramSharingTable::EntryCount();
  ffglex::FFGLShader here;
  ASSERT_TRUE(here.Compile(kVS, FS("per context")));
  {
    // SecondGLContext makes another context current for its scope. The same text compiled there
    // gets its own entry, so the count rises by two and each holder counts only itself.
    SecondGLContext second;
    ASSERT_TRUE(second.IsCurrent());
    ffglex::FFGLShader there;
    ASSERT_TRUE(there.Compile(kVS, FS("per context")));
    EXPECT_EQ(there.SharedReferenceCount(), 1);
    EXPECT_EQ(here.SharedReferenceCount(), 1);
    EXPECT_EQ(ProgramSharingTable::EntryCount(), entries + 2);
    there.FreeGLResources();
  }
  // After the second context's shader is freed and that context ends, only the first context's
  // entry remains.
  EXPECT_EQ(ProgramSharingTable::EntryCount(), entries + 1);
  EXPECT_TRUE(glIsProgram(here.GetGLID()));
  here.FreeGLResources();
}

TEST_F(FFGLShaderGLTest, TransformFeedbackProgramNeedsNoFragmentStage) {
  const char* vs = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
out vec4 captured;
void main() { captured = vPosition * 2.0; gl_Position = vPosition; }
)";
  ffglex::FFGLShader shader, sameButOtherVaryings;
  // Empty geometry and fragment sources are accepted here because a varying list is given.
  ASSERT_TRUE(shader.Compile(vs, "", "", {"captured"}));
  ASSERT_TRUE(sameButOtherVaryings.Compile(vs, "", "", {"gl_Position"}));
  EXPECT_NE(shader.GetGLID(), sameButOtherVaryings.GetGLID()) << "varyings are part of the lookup text";
  GLint count = 0;
  glGetProgramiv(shader.GetGLID(), GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
  // One varying was passed, so the linked program reports exactly one.
  EXPECT_EQ(count, 1);
  shader.FreeGLResources();
  sameButOtherVaryings.FreeGLResources();
}

TEST_F(FFGLShaderGLTest, LookupTextSeparatesEveryPiece) {
  // Every stage text ends with 0x01, even when it is empty, and every varying ends with 0x02. So V
  // 01 01 F 01 reads as vertex V, an empty geometry stage, fragment F and no varyings.
  EXPECT_EQ(ProgramSharingTable::LookupText("V", "", "F", {}), std::string("V\x01\x01" "F\x01"));
  EXPECT_EQ(ProgramSharingTable::LookupText("V", "G", "", {"a", "b"}),
            std::string("V\x01G\x01\x01" "a\x02" "b\x02"));
  // Without the separators, sources V plus G and VG alone would produce the same text.
  EXPECT_NE(ProgramSharingTable::LookupText("VG", "", "F", {}), ProgramSharingTable::LookupText("V", "G", "F", {}));
}

}  // namespace
}  // namespace vyr::test
