/*
 * Loads small shapes into vertex buffer objects and checks the buffer sizes, the stored element
 * count, the pixels drawn and the GL state left behind. One path gives positions, texture
 * coordinates and normals as separate arrays and draws them whole. The other packs them into one
 * interleaved buffer with an index buffer, which is bound once, drawn in runs and unbound. In
 * both, a load with a count of zero is refused with a log line.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>

#include "graphicsFixture.h"
#include "system/graphics/object/vbo.h"

namespace {

class VboTest : public GraphicsTest {
protected:
    // Returns the size in bytes of a GL buffer.
    static GLint bufferBytes(GLuint buffer)
    {
        // GL answers size queries for the bound buffer, so this binds and then leaves none bound,
        // without restoring an earlier binding. A buffer that was never filled reports 0.
        GLint size = 0;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return size;
    }
};

TEST_F(VboTest, LoadsFillTheGivenArraysAndTheFirstCountStays)
{
    const float positions[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    const float texels[] = {0, 0, 1, 0, 0.5f, 1};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    Vbo vbo;
    vboInit(&vbo);
    EXPECT_GT(vbo.id, 0u);
    logCaptureStart();
    // Without a count the load is refused before a vertex buffer is created, even though positions
    // are given.
    vboLoad(&vbo, 0, positions, nullptr, nullptr);
    std::string log = logCaptureStop();
    EXPECT_EQ(vbo.count, 0u);
    EXPECT_EQ(vbo.vertexBuffer, 0u);
    EXPECT_EQ(countOccurrences(log, "Element range must be given!"), 1) << log;
    vboLoad(&vbo, 3, positions, texels, nullptr);
    EXPECT_EQ(vbo.count, 3u);
    EXPECT_NE(vbo.vertexBuffer, 0u);
    EXPECT_NE(vbo.texCoordBuffer, 0u);
    EXPECT_EQ(vbo.normalBuffer, 0u);
    // Three vertices of three 4-byte floats make 36 bytes; three pairs of texture coordinates make
    // 24.
    EXPECT_EQ(bufferBytes(vbo.vertexBuffer), 36);
    EXPECT_EQ(bufferBytes(vbo.texCoordBuffer), 24);
    // Enabling an array that was never loaded enables nothing.
    vboSetPointer(&vbo, GL_NORMAL_ARRAY, 1);
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    // A later load refills the buffers it has arrays for, here 2 * 3 * 4 = 24 bytes each, while
    // the count keeps the value of the first accepted load.
    vboLoad(&vbo, 2, positions, nullptr, normals);
    EXPECT_EQ(vbo.count, 3u);
    EXPECT_EQ(bufferBytes(vbo.normalBuffer), 24);
    EXPECT_EQ(bufferBytes(vbo.vertexBuffer), 24);
    // The identity name is never filled.
    EXPECT_EQ(bufferBytes(vbo.id), 0);
    vboDeinit(&vbo);
}

TEST_F(VboTest, DrawsItsTrianglesAndLeavesTheArraysOff)
{
    const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0};
    Vbo vbo;
    vboInit(&vbo);
    vboLoad(&vbo, 3, positions, nullptr, nullptr);
    setCameraPosition(0, 0, 2);
    viewReset();
    glColor3f(1, 1, 1);
    vboDraw(&vbo);
    expectPixels("triangle", {{32, 28, WHITE}, {4, 60, BLACK}});
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint bound = -1;
    // A buffer left bound would make later vertex pointers into client memory be read as offsets
    // into it.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ(bound, 0);
    vboDeinit(&vbo);
}

TEST_F(VboTest, InterleavedVerticesDrawIndexedRunsBoundOnceAndUnbindAfter)
{
    // A square of four shared corners (position, normal, texture coordinate), two triangles by index.
    const float vertices[] = {-0.5f, -0.5f, 0, 0, 0, 1, 0, 0, 0.5f, -0.5f, 0, 0, 0, 1, 1, 0,
                              0.5f,  0.5f,  0, 0, 0, 1, 1, 1, -0.5f, 0.5f, 0, 0, 0, 1, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    Vbo vbo;
    vboInit(&vbo);
    logCaptureStart();
    vboLoadInterleaved(&vbo, vertices, 0, indices, 6);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "Element range must be given!"), 1);
    EXPECT_EQ(vbo.count, 0u);
    vboLoadInterleaved(&vbo, vertices, 4, indices, 6);
    // The count is the number of indices, 6, not the 4 corners they share.
    EXPECT_EQ(vbo.count, 6u);
    // Eight floats per corner, as laid out above, come to 128 bytes.
    EXPECT_EQ(bufferBytes(vbo.vertexBuffer), 4 * VBO_INTERLEAVED_FLOATS * 4);
    GLint bound = -1;
    // With an index buffer still bound, a later glDrawElements would take its client pointer as an
    // offset.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ(bound, 0) << "a load leaves no index buffer bound";
    setCameraPosition(0, 0, 2);
    viewReset();
    glColor3f(1, 1, 1);
    // Each run draws its own slice of the indices: the lower right triangle, then the upper left.
    struct Case {
        // first counts indices, not corners: the run from 3 reads 0, 2, 3. Each pixel checked lies
        // 8 pixels off the centre on its own triangle's side of the diagonal.
        uint32_t first, count;
        int x, y;
    } cases[] = {{0, 3, 40, 24}, {3, 3, 24, 40}};
    // The runs rely on this binding, so it stays in place for the whole loop.
    vboBindInterleaved(&vbo, 1);
    for (const Case &c : cases) {
        vboDrawIndexed(&vbo, c.first, c.count);
        expectPixels("run from index " + std::to_string(c.first), {{c.x, c.y, WHITE}});
    }
    vboBindInterleaved(&vbo, 0);
    expectPixels("outside", {{4, 60, BLACK}});
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        EXPECT_FALSE(glIsEnabled(array)) << array;
    }
    for (GLenum binding : {GL_ARRAY_BUFFER_BINDING_ARB, GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB}) {
        glGetIntegerv(binding, &bound);
        EXPECT_EQ(bound, 0) << binding;
    }
    vboDeinit(&vbo);
}

}  // namespace
