#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlShaders.h"

namespace platform::render::gl {

// One frame as the GL renderer sent it to its target: the clear, every draw call with the
// program, state, uniforms and vertices it was made with, and the textures those calls sampled,
// read back once the frame was drawn. Replaying it with the renderer's own programs (and the
// quad indices 0 1 2 0 2 3 of each quad) draws the frame's picture again with no renderer at
// all: what a frame costs the driver and nothing else. Recorded by GlRenderer::recordNextFrame.
struct GlFrameRecord {
  struct Draw {
    DrawProgram program = DrawProgram::Simple;
    // kFloatsPerVertex (Simple and Full), kImageFloatsPerVertex, kLowImageFloatsPerVertex or
    // kCompactImageFloatsPerVertex.
    int floatsPerVertex = kFloatsPerVertex;
    GLuint texture = 0;   // sampled on unit 0; one of `textures`
    bool linear = false;  // its filtering
    bool blend = true;    // fixed-function blending, with these factors
    GLenum sourceFactor = GL_ONE, destinationFactor = GL_ONE_MINUS_SRC_ALPHA;
    // Uniforms: uView for every program; the others for Simple and Full only.
    std::array<float, 4> view{}, paintMap{};
    int matrixCount = 0;
    std::vector<float> matrices, matrixOffsets;  // 16 and 4 floats per colour matrix
    int output = 0;
    int quads = 0;
    std::vector<float> vertices;
  };
  struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> texels;  // premultiplied 0xAARRGGBB in GL's order: bottom row first
  };
  int width = 0, height = 0;  // the target's size
  std::array<float, 4> clearColor{};
  std::vector<Draw> draws;
  std::vector<Texture> textures;
  // The frame's picture once drawn: premultiplied 0xAARRGGBB, top row first.
  std::vector<uint32_t> picture;
  // Why the record alone does not draw the frame (empty when it does): a group drawn through a
  // layer, a blend mode read from the destination, a custom node's own GL calls, shape coverage
  // sampled from the coverage atlas, a texture that cannot be read back. The first reason met.
  std::string unreplayable;
};

}  // namespace platform::render::gl
