// The person network through its public interface: both models on real photographs against
// the CPU reference, under the context's limits and OpenGL 4.1's minimums alike, the GL state left as found and never clipping the network, instances
// sharing programs, Reset freeing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLProgramSharingTable.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "network/gpu/person_network.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/gl_test.h"
#include "tests/support/limit_sets.h"
#include "tests/support/network_reference.h"
#include "tests/support/person_photos.h"

namespace vyr::test {
namespace {

using network::PersonModel;
using network::PersonNetwork;

// The photograph in the bottom-left corner of a texture `padding` pixels larger each way
// (as hosts pad frames), its top row at the top as GL textures hold pictures.
ffglex::GLTexture PhotoTexture(const Photo& photo, int padding) {
  // The padding is added to both width and height, and every padding byte gets the same constant,
  // so any texel the network reads outside the photo would change its answer.
  const int w = photo.width + padding, h = photo.height + padding;
  std::vector<uint8_t> texels(size_t(w) * size_t(h) * 4, 77);
  // Photo rows arrive top first. Row y goes to texture row photo.height-1-y, so the photo fills
  // rows and columns from zero, its top row highest.
  for (int y = 0; y < photo.height; ++y) {
    std::copy_n(&photo.rgba[size_t(y) * size_t(photo.width) * 4], size_t(photo.width) * 4,
                &texels[size_t(photo.height - 1 - y) * size_t(w) * 4]);
  }
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  ffglex::Scoped2DTextureBinding bind(texture.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Only level 0 is uploaded. GL's default minification filter uses mipmaps, and without them the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return texture;
}

// The probability texture read back with row 0 at the top, as the model's tensors are.
std::vector<float> ReadProbability(GLuint texture, int width, int height) {
  std::vector<float> rows(size_t(width) * size_t(height)), topFirst(rows.size());
  ffglex::Scoped2DTextureBinding bind(texture);
  // GL returns rows bottom first, one float of red per texel. Float rows are always whole
  // multiples of 4 bytes, so the default pack alignment adds no gaps.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, rows.data());
  for (int y = 0; y < height; ++y) {
    std::copy_n(&rows[size_t(height - 1 - y) * size_t(width)], size_t(width), &topFirst[size_t(y) * size_t(width)]);
  }
  return topFirst;
}

class PersonNetworkGLTest : public GLTest {};

TEST_F(PersonNetworkGLTest, BothModelsMatchTheReferenceOnPhotographs) {
  const std::string photos[] = {std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png",
                                std::string(VYR_SKIMAGE_DATA_DIR) + "/camera.png",
                                std::string(VYR_OPENCV_SAMPLES_DIR) + "/messi5.jpg"};
  for (PersonModel model : {PersonModel::Fast, PersonModel::FullBody}) {
    const network::Graph graph = EmbeddedGraph(model);
    const network::Shape in = graph.tensors[graph.input].shape;
    // One network per limit set: networks[l] takes limitSets[l], so the list must hold at least
    // two sets.
    std::vector<PersonNetwork> networks(2);
    const std::vector<NamedLimits> limitSets = ContextAndMinimumLimits();
    for (size_t l = 0; l < networks.size(); ++l) {
      ASSERT_TRUE(networks[l].Create(graph, limitSets[l].limits));
      ASSERT_EQ(networks[l].InputWidth(), in.w);
      ASSERT_EQ(networks[l].InputHeight(), in.h);
    }
    // Padding grows by 37 after each photo, so the three photos are run with 0, 37 and 74 extra
    // pixels.
    int padding = 0;
    for (const std::string& path : photos) {
      SCOPED_TRACE(path + " at " + std::to_string(in.w) + "x" + std::to_string(in.h));
      Photo photo;
      std::string error;
      ASSERT_TRUE(LoadPhoto(path, photo, error)) << error;
      // The reference sees the same pixels at the model's input size and yields the tensor of the
      // graph's first output. Its values are indexed top row first, like ReadProbability's result.
      const network::Tensor input = reference::PrepareInput(photo.rgba, photo.width, photo.height, in.h, in.w);
      const network::Tensor expected = reference::RunGraph(graph, input)[size_t(graph.outputs[0])];
      // Padded textures too: only the visible part is stretched.
      ffglex::GLTexture texture = PhotoTexture(photo, padding);
      // The fraction of the texture the photo covers: a 100-pixel-wide photo with 37 pixels of
      // padding gives 100 / 137 ≈ 0.73.
      const float maxU = float(photo.width) / float(photo.width + padding);
      const float maxV = float(photo.height) / float(photo.height + padding);
      padding += 37;
      std::vector<std::vector<float>> answers;
      for (size_t l = 0; l < networks.size(); ++l) {
        // A returned name of 0 would mean the run failed.
        const GLuint probability = networks[l].Run(texture.Name(), maxU, maxV);
        ASSERT_NE(probability, 0u);
        // The output is read at the input's size, so one index walks both the GPU answer and
        // expected.values.
        const std::vector<float> actual = ReadProbability(probability, in.w, in.h);
        double worst = 0.0;
        for (size_t i = 0; i < actual.size(); ++i) {
          ASSERT_TRUE(std::isfinite(actual[i]));
          worst = std::max(worst, double(std::fabs(actual[i] - expected.values[i])));
        }
        // The reference sums in another order through 60-odd layers.
        EXPECT_LT(worst, 1e-3);
        std::printf("  %s %dx%d, %s: max probability error %.2e\n", path.c_str(), in.w, in.h, limitSets[l].name,
                    worst);
        answers.push_back(actual);
      }
      // The two limit sets must agree with each other a hundred times more tightly than either
      // agrees with the reference.
      for (size_t i = 0; i < answers[0].size(); ++i) ASSERT_NEAR(answers[1][i], answers[0][i], 1e-5) << "at " << i;
    }
    // Reset runs while the context is current, so any GL error from freeing shows up in the check
    // below.
    for (PersonNetwork& network : networks) network.Reset();
    EXPECT_NO_GL_ERROR("running the network");
  }
}

// The state a pass could leave changed: bindings, viewport, enables, and 2D and array textures on
// units 0 to 3.
struct GLStateSnapshot {
  GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, activeTexture = 0, vertexArray = 0;
  GLint uniformBuffer = 0, arrayBuffer = 0, viewport[4] = {};
  GLint textures2D[4] = {}, texturesArray[4] = {};
  GLboolean scissor = GL_FALSE, blend = GL_FALSE, depth = GL_FALSE;

  static GLStateSnapshot Take() {
    GLStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &s.uniformBuffer);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    for (int unit = 0; unit < 4; ++unit) {
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures2D[unit]);
      glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &s.texturesArray[unit]);
    }
    glActiveTexture(GLenum(s.activeTexture));
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    return s;
  }
  // EXPECT rather than ASSERT, so every differing field is reported in one run.
  void ExpectEqual(const GLStateSnapshot& o) const {
    EXPECT_EQ(drawFramebuffer, o.drawFramebuffer);
    EXPECT_EQ(readFramebuffer, o.readFramebuffer);
    EXPECT_EQ(program, o.program);
    EXPECT_EQ(activeTexture, o.activeTexture);
    EXPECT_EQ(vertexArray, o.vertexArray);
    EXPECT_EQ(uniformBuffer, o.uniformBuffer);
    EXPECT_EQ(arrayBuffer, o.arrayBuffer);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(viewport[i], o.viewport[i]);
      EXPECT_EQ(textures2D[i], o.textures2D[i]) << "unit " << i;
      EXPECT_EQ(texturesArray[i], o.texturesArray[i]) << "unit " << i;
    }
    EXPECT_EQ(scissor, o.scissor);
    EXPECT_EQ(blend, o.blend);
    EXPECT_EQ(depth, o.depth);
  }
};

TEST_F(PersonNetworkGLTest, CreateAndRunLeaveTheStateAsFound) {
  // The host's framebuffers, viewport, scissor and program as a host may leave them; the
  // rest at the state contract's defaults.
  ffglex::GLFramebuffer draw = ffglex::GLFramebuffer::Make(), read = ffglex::GLFramebuffer::Make();
  ffglex::GLTexture target = ffglex::GLTexture::Make();
  {
    ffglex::Scoped2DTextureBinding bind(target.Name());
    // The texture gets storage but no data, and attaching it makes the draw framebuffer complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 48, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw.Name());
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.Name(), 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read.Name());
  glViewport(3, 5, 41, 29);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 3, 4);
  ffglex::GLProgram hostProgram = ffglex::GLProgram::Make();
  GLuint hostVertexShader = glCreateShader(GL_VERTEX_SHADER);
  const char* text = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  glShaderSource(hostVertexShader, 1, &text, nullptr);
  glCompileShader(hostVertexShader);
  glAttachShader(hostProgram.Name(), hostVertexShader);
  glLinkProgram(hostProgram.Name());
  // The shader stays alive while attached, since GL deletes an attached shader only with its
  // program.
  glDeleteShader(hostVertexShader);
  glUseProgram(hostProgram.Name());
  // Taken after all of the host's state is in place. Create, Run and Reset are each compared with
  // it separately below.
  const GLStateSnapshot before = GLStateSnapshot::Take();

  Photo photo;
  std::string error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png", photo, error)) << error;
  ffglex::GLTexture picture = PhotoTexture(photo, 0);
  PersonNetwork network;
  ASSERT_TRUE(network.Create(EmbeddedGraph(PersonModel::Fast), gpu::QueryGLLimits()));
  GLStateSnapshot::Take().ExpectEqual(before);
  EXPECT_NE(network.Run(picture.Name(), 1.0f, 1.0f), 0u);
  GLStateSnapshot::Take().ExpectEqual(before);
  network.Reset();
  GLStateSnapshot::Take().ExpectEqual(before);

  // These calls put back the defaults for the tests that follow.
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_NO_GL_ERROR("the state test");
}

TEST_F(PersonNetworkGLTest, AHostsScissorBoxViewportAndFramebufferNeitherClipNorReceiveIt) {
  Photo astronaut, camera;
  std::string error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png", astronaut, error)) << error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/camera.png", camera, error)) << error;
  ffglex::GLTexture picture = PhotoTexture(astronaut, 0), otherPicture = PhotoTexture(camera, 0);
  PersonNetwork network;
  ASSERT_TRUE(network.Create(EmbeddedGraph(PersonModel::Fast), gpu::QueryGLLimits()));
  const GLuint output = network.Run(picture.Name(), 1.0f, 1.0f);
  ASSERT_NE(output, 0u);
  // 256 × 144 is the size these tests read the Fast model's output at.
  const std::vector<float> unclipped = ReadProbability(output, 256, 144);
  // Another answer in every tensor, so a clipped run would leave some of it behind.
  ASSERT_EQ(network.Run(otherPicture.Name(), 1.0f, 1.0f), output);
  ASSERT_NE(ReadProbability(output, 256, 144), unclipped);

  // The host's own target filled with one colour, a small viewport and a scissor box in a
  // corner of it, both far smaller than the network's tensors.
  constexpr int kHostWidth = 64, kHostHeight = 48;
  ffglex::GLTexture hostTexture = ffglex::GLTexture::Make();
  {
    ffglex::Scoped2DTextureBinding bind(hostTexture.Name());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kHostWidth, kHostHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  ffglex::GLFramebuffer host = ffglex::GLFramebuffer::Make();
  glBindFramebuffer(GL_FRAMEBUFFER, host.Name());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTexture.Name(), 0);
  glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
  // The clear comes before the scissor is enabled, so the whole host texture holds (0.2, 0.4, 0.6,
  // 0.8), which is 51, 102, 153, 204 as bytes.
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glViewport(3, 5, 7, 9);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 3, 4);

  // Running the first picture again must reproduce its unclipped answer exactly under the small
  // viewport and scissor box.
  ASSERT_EQ(network.Run(picture.Name(), 1.0f, 1.0f), output);
  glDisable(GL_SCISSOR_TEST);
  std::vector<uint8_t> hostPixels(size_t(kHostWidth) * size_t(kHostHeight) * 4);
  // Reading the host's framebuffer shows whether the network drew anything into it.
  glReadPixels(0, 0, kHostWidth, kHostHeight, GL_RGBA, GL_UNSIGNED_BYTE, hostPixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(ReadProbability(output, 256, 144), unclipped) << "the host's scissor box or viewport clipped the network";
  const uint8_t cleared[4] = {51, 102, 153, 204};
  for (size_t i = 0; i < hostPixels.size(); ++i) ASSERT_EQ(hostPixels[i], cleared[i % 4]) << "host pixel " << i / 4;
  EXPECT_NO_GL_ERROR("running under the host's state");
}

TEST_F(PersonNetworkGLTest, InstancesShareProgramsAndResetFreesEverything) {
  Photo photo;
  std::string error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/camera.png", photo, error)) << error;
  ffglex::GLTexture picture = PhotoTexture(photo, 0);
  const network::Graph graph = EmbeddedGraph(PersonModel::Fast);
  // The sharing table is counted before any instance exists, so the later counts show what these
  // instances added and released.
  const size_t programsBefore = ffglex::ProgramSharingTable::EntryCount();

  PersonNetwork first, second;
  ASSERT_TRUE(first.Create(graph, gpu::QueryGLLimits()));
  const size_t programsOfOne = ffglex::ProgramSharingTable::EntryCount();
  EXPECT_GT(programsOfOne, programsBefore);
  ASSERT_TRUE(second.Create(graph, gpu::QueryGLLimits()));
  // A second instance of the same graph must reuse the table's programs and add none.
  EXPECT_EQ(ffglex::ProgramSharingTable::EntryCount(), programsOfOne) << "the second instance built its own programs";

  const GLuint firstOutput = first.Run(picture.Name(), 1.0f, 1.0f);
  const GLuint secondOutput = second.Run(picture.Name(), 1.0f, 1.0f);
  ASSERT_NE(firstOutput, 0u);
  // Programs are shared, but each instance has its own output texture.
  ASSERT_NE(secondOutput, firstOutput);
  EXPECT_EQ(ReadProbability(firstOutput, 256, 144), ReadProbability(secondOutput, 256, 144));

  // One instance gone, the other runs on unchanged; both gone, nothing of theirs is left.
  first.Reset();
  EXPECT_FALSE(first.Exists());
  EXPECT_FALSE(glIsTexture(firstOutput));
  // The shared programs survive while the second instance still uses them.
  EXPECT_EQ(ffglex::ProgramSharingTable::EntryCount(), programsOfOne);
  const std::vector<float> before = ReadProbability(secondOutput, 256, 144);
  ASSERT_EQ(second.Run(picture.Name(), 1.0f, 1.0f), secondOutput);
  EXPECT_EQ(ReadProbability(secondOutput, 256, 144), before);
  PersonNetwork moved = std::move(second);
  EXPECT_FALSE(second.Exists());
  moved.Reset();
  EXPECT_FALSE(glIsTexture(secondOutput));
  // Once the moved-to instance is reset, the table drops back to its starting count.
  EXPECT_EQ(ffglex::ProgramSharingTable::EntryCount(), programsBefore);
  // After Reset, Run refuses and returns 0.
  EXPECT_EQ(moved.Run(picture.Name(), 1.0f, 1.0f), 0u);
  EXPECT_NO_GL_ERROR("two instances");
}

TEST_F(PersonNetworkGLTest, AnswerSpreadOverCallsIsTheWholeRunsAndTheOneBeforeStaysUntilItIsDone) {
  Photo before, after;
  std::string error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/camera.png", before, error)) << error;
  ASSERT_TRUE(LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png", after, error)) << error;
  ffglex::GLTexture beforeTexture = PhotoTexture(before, 0), afterTexture = PhotoTexture(after, 0);
  PersonNetwork network;
  ASSERT_TRUE(network.Create(EmbeddedGraph(PersonModel::Fast), gpu::QueryGLLimits()));
  const int w = network.InputWidth(), h = network.InputHeight();
  const GLuint probability = network.Run(afterTexture.Name(), 1.0f, 1.0f);
  ASSERT_NE(probability, 0u);
  const std::vector<float> whole = ReadProbability(probability, w, h);
  ASSERT_EQ(network.Run(beforeTexture.Name(), 1.0f, 1.0f), probability);
  const std::vector<float> old = ReadProbability(probability, w, h);
  // The two pictures must give different answers, or the checks below could not tell which one was
  // read.
  ASSERT_NE(old, whole);

  // Each Continue before the full share returns 0 and leaves the earlier answer in the output
  // texture.
  network.StartAnswer();
  for (float share : {0.25f, 0.5f, 0.75f}) {
    // Later calls are handed the other picture: only the first share reads one.
    const GLuint picture = share == 0.25f ? afterTexture.Name() : beforeTexture.Name();
    EXPECT_EQ(network.Continue(picture, 1.0f, 1.0f, share), 0u) << share;
    EXPECT_EQ(ReadProbability(probability, w, h), old) << "the answer before, at " << share;
  }
  EXPECT_EQ(network.Continue(beforeTexture.Name(), 1.0f, 1.0f, 1.0f), probability);
  // The final call was handed the camera picture, yet the answer matches the astronaut run, so
  // only the first share read its picture.
  EXPECT_EQ(ReadProbability(probability, w, h), whole);
  EXPECT_NO_GL_ERROR("a spread answer");
}

TEST_F(PersonNetworkGLTest, RefusesWhatItCannotRun) {
  network::Graph graph = EmbeddedGraph(PersonModel::Fast);
  PersonNetwork network;
  // Another output: probability comes in one channel.
  network::Graph wide = graph;
  // Pointing the output at the input tensor gives a graph whose output is not a one-channel
  // probability.
  wide.outputs = {wide.input};
  EXPECT_FALSE(network.Create(wide, gpu::QueryGLLimits()));
  EXPECT_FALSE(network.Exists());
  EXPECT_EQ(network.InputWidth(), 0);
  // Texture name 1 is arbitrary: a network that was refused returns 0 from Run.
  EXPECT_EQ(network.Run(1, 1.0f, 1.0f), 0u);
  EXPECT_NO_GL_ERROR("refused graphs");
}

}  // namespace
}  // namespace vyr::test
