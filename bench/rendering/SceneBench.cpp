// Frames of a scene drawn through the render queue into a 1024 x 768 offscreen target (Xvfb, llvmpipe),
// against the same vertex buffers drawn with plain GL calls and the same shader program. Each benchmark
// reports the median of 50 frames.

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/primitivesimplementation/SurfaceMaterial.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"

#include "HeadlessGlContext.h"
#include "VertexList.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

// Shared by the offscreen target of the render queue and by PlainTarget, so both sides fill the
// same number of pixels.
constexpr unsigned kWidth = 1024, kHeight = 768;

// Finds the shaders beside the executable through the Linux link to the running program, so the
// working directory does not matter. The path gets a closing slash, and read_symlink throws if the
// link cannot be read.
std::string ShaderFolder()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() + "/";
}

using MemorySource = TrevOgl2Test::NormalList;

/// A torus of 2 * nu * nv triangles around z (radii 1 and 0.4).
std::vector<VertexPN> Torus(int nu, int nv)
{
    std::vector<VertexPN> out;
    // Two triangles of three vertices for each cell; the cast comes first so that the product is
    // computed as size_t. 1000 by 500 cells give 3,000,000 vertices.
    out.reserve(std::size_t(nu) * nv * 6);
    // u goes around the z axis and v around the tube. The normal is the direction from the tube's
    // centre line, already of length 1: at(0, 0) is the point (1.4, 0, 0) with normal (1, 0, 0).
    auto at = [](double u, double v) {
        double const cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        return VertexPN(float((1 + 0.4 * cv) * cu), float((1 + 0.4 * cv) * su), float(0.4 * sv), float(cv * cu),
                        float(cv * su), float(sv));
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            // Neighbouring cells compute their common angle with the same expression, so their
            // shared corners are equal bit for bit. The closing seam is an exception: the computed
            // sine of 2 pi is about -2.4e-16 rather than 0.
            double const u0 = 2 * M_PI * i / nu, u1 = 2 * M_PI * (i + 1) / nu;
            double const v0 = 2 * M_PI * j / nv, v1 = 2 * M_PI * (j + 1) / nv;
            VertexPN const a = at(u0, v0), b = at(u1, v0), c = at(u1, v1), d = at(u0, v1);
            // Both triangles run counter-clockwise seen from outside the torus. Reversing the
            // order would make BeginPlainFrame's culling drop the outer side.
            for (VertexPN const& p : {a, b, c, a, c, d})
                out.push_back(p);
        }
    return out;
}

/// A box of side `s` around (x, y, 0) with face normals.
void AddBox(std::vector<VertexPN>& out, float x, float y, float s)
{
    float const h = s / 2;
    // n is the outward normal, and u and v span the face. In each row of the table u cross v
    // equals n, which makes the triangles below counter-clockwise from outside; swapping u and v
    // would turn the face inside out.
    struct Face
    {
        float n[3], u[3], v[3];
    };
    Face const faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                           {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (Face const& f : faces)
    {
        // a and b are -1 or 1 and choose the corner. For a box of side 0.1 at the origin h is
        // 0.05, and corner(-1, -1) of the +z face is (-0.05, -0.05, 0.05).
        auto corner = [&](float a, float b) {
            return VertexPN(x + h * (f.n[0] + a * f.u[0] + b * f.v[0]), y + h * (f.n[1] + a * f.u[1] + b * f.v[1]),
                            h * (f.n[2] + a * f.u[2] + b * f.v[2]), f.n[0], f.n[1], f.n[2]);
        };
        // Two triangles for each of six faces append 36 vertices per box, the count that
        // BM_BoxesBaseline passes to DrawBuffer.
        for (VertexPN const& p : {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, -1), corner(1, 1),
                                  corner(-1, 1)})
            out.push_back(p);
    }
}

// Meant for k from 0 to 9, which runs from (0.1, 0.9) to (0.82, 0.18) in red and green. From k =
// 12 on green would be negative.
Color MaterialColour(int k)
{
    return Color(0.1f + 0.08f * float(k), 0.9f - 0.08f * float(k), 0.5f, 1.0f);
}

/// The GL context, the device, the scene and the plain-GL copy of its buffers, made once.
struct Bench
{
    // Declared first, so it is made before everything that issues GL calls and destroyed after it,
    // as members are destroyed in reverse order.
    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
    std::shared_ptr<Ogl2::Device> device;
    std::shared_ptr<ShaderSourceManager> shaders;
    std::shared_ptr<IGpuContext> context;
    std::unique_ptr<SceneDataFactory> factory;
    MemorySource torus{Torus(1000, 500)};
    std::vector<MemorySource> boxes;
    MMTransformMatrix view = GetLookAtMatrix({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    MMTransformMatrix projection;
    // The first light is given to each Phong material, the second reaches the shaders through the
    // view context. The baseline sends both itself.
    DirectionalLightData materialLight, queueLight;

    Bench()
    {
        // Leaves device and factory null and boxes empty. Each benchmark therefore has to ask
        // Usable() before it touches them.
        if (!gl->Problem().empty())
            return;
        device = Ogl2::CreateDevice(DebugConfiguration(), false);
        shaders = std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(ShaderFolder()), ".vs.glsl",
                                                        ".ps.glsl");
        context = Pipeline::CreateGpuContext(device, shaders);
        factory = std::make_unique<SceneDataFactory>(context, shaders, DebugConfiguration());
        for (int i = 0; i < 1000; ++i)
        {
            std::vector<VertexPN> box;
            // A grid of 40 columns and 25 rows: box 0 is centred at (-3, -2) and box 999, in
            // column 39 and row 24, at (3, 2). The spacing is about 0.154 across and 0.167 up,
            // more than the side of 0.1, so boxes do not overlap.
            AddBox(box, -3.0f + 6.0f * float(i % 40) / 39.0f, -2.0f + 4.0f * float(i / 40) / 24.0f, 0.1f);
            boxes.emplace_back(std::move(box));
        }
        // The baseline draws with this matrix while the queue gets the same width, height and
        // planes as numbers in Camera(). Change both together, or the two sides draw different
        // views.
        projection = GetOrthographicProjectionMatrix(4.0, 3.0, 1.0, 10.0, RenderingApis::OpenGL);
        // Only x and z are set here; the baseline sends these two and 0 for y.
        materialLight.direction[0] = 0.3f;
        materialLight.direction[2] = -0.95f;
        queueLight.color = Color(0.4f, 0.4f, 0.4f, 1);
    }
    bool Usable() const { return device && device->Validate(); }

    ViewContext Camera() const
    {
        ViewContext c;
        c.viewTransformation = view;
        c.projection.width = 4;
        c.projection.height = 3;
        c.projection.nearPlane = 1;
        c.projection.farPlane = 10;
        c.directionalLights = {queueLight};
        return c;
    }

    // Each call makes a new material, geometry and mesh, so meshes that should share one must take
    // it from an existing mesh, as BM_Boxes does. Ambient, specular and exponent are repeated as
    // numbers in PlainProgram::SetMaterial and have to match.
    std::shared_ptr<IMesh> PhongMesh(IVertexSource& source, Color const& colour, float transparency,
                                     bool indexed = false)
    {
        auto material = factory->CreatePhongMaterial();
        material->SetFront(PhongMaterialData(Color(0.1f, 0.1f, 0.1f, 1), colour, Color(0.3f, 0.3f, 0.3f, 0), 20));
        material->SetDirectionalLights(&materialLight, 1);
        auto mesh = factory->CreateMesh();
        mesh->SetMaterial(material);
        mesh->SetGeometry(indexed ? factory->CreateIndexedStaticGeometry(source) : factory->CreateStaticGeometry(source));
        mesh->SetTransparency(transparency);
        return mesh;
    }
};

Bench& GetBench()
{
    // Built on the first call, with all its geometry and shader setup. The benchmarks call it
    // before their loops so that this cost is never timed.
    static Bench bench;
    return bench;
}

// Queue and target are new for each call, and each repetition of a benchmark calls this again. The
// untimed first draw therefore happens in every repetition, not only in the first.
void DrawScene(benchmark::State& state, std::vector<std::shared_ptr<IMesh>> const& meshes)
{
    Bench& b = GetBench();
    auto queue = b.factory->CreateRenderQueue();
    queue->SetContext(b.Camera());
    for (auto const& mesh : meshes)
        queue->Append(mesh);
    auto target = b.factory->CreateOffscreenRenderTarget({kWidth, kHeight}, AntiAliasing::None);
    target->Draw(*queue, Color(0, 0, 0, 1)); // compiles the programs
    // Finishes the untimed frame, so none of its work runs on into the first timed one.
    glFinish();
    for (auto _ : state)
    {
        target->Draw(*queue, Color(0, 0, 0, 1));
        // Waits for the frame to be fully drawn, as the baselines do, so both sides time the
        // rendering and not just the issuing of commands.
        glFinish();
    }
}

void BM_TorusPhong(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    DrawScene(state, {b.PhongMesh(b.torus, Color(0.8f, 0.5f, 0.2f, 1), 0)});
}

// The same torus with each of its shared corners stored once and drawn by index.
void BM_TorusPhongIndexed(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    DrawScene(state, {b.PhongMesh(b.torus, Color(0.8f, 0.5f, 0.2f, 1), 0, true)});
}

// Uploading the torus's 3,000,000 vertices, plain and with each shared corner stored once.
void TorusUpload(benchmark::State& state, bool indexed)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    for (auto _ : state)
    {
        // The geometry is local to the iteration, so releasing it is timed along with the upload.
        std::shared_ptr<IGeometry> const geometry =
            indexed ? b.factory->CreateIndexedStaticGeometry(b.torus) : b.factory->CreateStaticGeometry(b.torus);
        glFinish();
        benchmark::DoNotOptimize(geometry.get());
    }
}

void BM_TorusUpload(benchmark::State& state) { TorusUpload(state, false); }
void BM_TorusUploadIndexed(benchmark::State& state) { TorusUpload(state, true); }

void BM_TorusTransparent(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    // Same torus and colour as BM_TorusPhong, so the difference between the two times comes from
    // the transparency of 0.5.
    DrawScene(state, {b.PhongMesh(b.torus, Color(0.8f, 0.5f, 0.2f, 1), 0.5f)});
}

void BM_Boxes(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    std::vector<std::shared_ptr<IMaterial>> materials;
    std::vector<std::shared_ptr<IMesh>> meshes;
    std::vector<std::shared_ptr<IMesh>> first;
    // These ten meshes supply the materials for all boxes, so 1,000 meshes share ten materials.
    // Box 27, for example, takes the one from first[7].
    for (int k = 0; k < 10; ++k)
        first.push_back(b.PhongMesh(b.boxes[std::size_t(k)], MaterialColour(k), 0));
    for (std::size_t i = 0; i < b.boxes.size(); ++i)
    {
        auto mesh = b.factory->CreateMesh();
        mesh->SetMaterial(first[i % 10]->GetMaterial());
        // The first ten boxes already have their geometry from PhongMesh; reusing it avoids a
        // second upload of the same vertices.
        mesh->SetGeometry(i < 10 ? first[i]->GetGeometry() : b.factory->CreateStaticGeometry(b.boxes[i]));
        meshes.push_back(mesh);
    }
    DrawScene(state, meshes);
}

// ---- The baselines: plain GL with the program of the same key. ----

GLuint Compile(GLenum kind, std::string const& text)
{
    GLuint const shader = glCreateShader(kind);
    char const* source = text.c_str();
    // The null length means that the text ends at its zero byte. The GL copies the text during the
    // call, so the string need not live longer.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Writes 16 floats, column after column, the layout glUniformMatrix4fv takes when its transpose
// argument is GL_FALSE. Element (0, 3) goes to out[12].
void ToColumns(MMTransformMatrix const& m, float* out)
{
    for (unsigned short k = 0; k < 4; ++k)
        for (unsigned short i = 0; i < 4; ++i)
            out[4 * k + i] = static_cast<float>(m.GetElement(i, k, false));
}

struct PlainProgram
{
    GLuint program = 0;
    GLint meshWorld, meshWvp, meshNormal, queueSizes, material, materialLightColour, materialLightDirection,
        opacity, viewDirection, queueLightColour, queueLightDirection;

    // Builds the program from the same source manager as the render queue, with flags choosing the
    // variant. A uniform name the linked program does not use gives location -1, and the glUniform
    // calls silently ignore that.
    explicit PlainProgram(std::uint64_t flags)
    {
        Bench& b = GetBench();
        ShaderSources const s = b.shaders->GetShaderSources({StringId("forward_rendering"), flags});
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, s.vertexSource));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, s.pixelSource));
        // Attribute locations take effect only at linking, so they are bound before it. 0 and 1
        // are the indices DrawBuffer feeds with position and normal.
        glBindAttribLocation(program, 0, "position0");
        glBindAttribLocation(program, 1, "normal0");
        glLinkProgram(program);
        auto at = [&](char const* name) { return glGetUniformLocation(program, name); };
        meshWorld = at("Mesh_vs_r0");
        meshWvp = at("Mesh_vs_r4");
        meshNormal = at("Mesh_vs_r8");
        queueSizes = at("RenderQueue_vs_r0");
        material = at("PhongMaterial_ps_r0");
        materialLightColour = at("PhongMaterial_ps_r19");
        materialLightDirection = at("PhongMaterial_ps_r20");
        opacity = at("Mesh_ps_r0");
        viewDirection = at("RenderQueue_ps_r0");
        queueLightColour = at("RenderQueue_ps_r1");
        queueLightDirection = at("RenderQueue_ps_r2");
    }
    ~PlainProgram() { glDeleteProgram(program); }

    // glUniform calls act on the program in use, so glUseProgram must have been called with this
    // program before SetFrame or SetMaterial.
    void SetFrame(MMTransformMatrix const& world)
    {
        Bench& b = GetBench();
        float m[16];
        ToColumns(world, m);
        glUniformMatrix4fv(meshWorld, 1, GL_FALSE, m);
        // World is applied first, then view, then projection. The product is computed anew in each
        // call, for each box in BM_BoxesBaseline.
        ToColumns((b.projection * b.view) * world, m);
        glUniformMatrix4fv(meshWvp, 1, GL_FALSE, m);
        ToColumns(ToNormalMatrix(world), m);
        glUniformMatrix4fv(meshNormal, 1, GL_FALSE, m);
        glUniform4f(queueSizes, float(kWidth), float(kHeight), float(kWidth), float(kHeight));
        glUniform4f(opacity, 1, 0, 0, 1);
        glUniform4f(viewDirection, 0, 0, -1, 1);
        // Repeats the colour of Bench::queueLight by hand; changing one without the other would
        // light the two scenes differently.
        glUniform4f(queueLightColour, 0.4f, 0.4f, 0.4f, 1);
        glUniform4f(queueLightDirection, 0, 0, -1, 1);
        glUniform4f(materialLightColour, 1, 1, 1, 1);
        glUniform4f(materialLightDirection, b.materialLight.direction[0], 0, b.materialLight.direction[2], 1);
    }
    void SetMaterial(Color const& diffuse)
    {
        // The material block is 19 vectors of four floats, 76 in all, sent with one call. Vector i
        // starts at block[4 * i].
        float block[76];
        for (int i = 0; i < 19; ++i)
        {
            // Every vector starts as (0, 0, 0, 1), so those not set below still hold defined
            // values.
            block[4 * i] = block[4 * i + 1] = block[4 * i + 2] = 0;
            block[4 * i + 3] = 1;
        }
        block[0] = block[1] = block[2] = 0.1f;
        // Starts at 12, so the diffuse colour fills vector 3. The specular colour at 24 is vector
        // 6, and the exponent at 72 begins vector 18, the last one.
        diffuse.Get(block[12], block[13], block[14], block[15]);
        block[24] = block[25] = block[26] = 0.3f;
        block[27] = 0;
        block[72] = 20;
        // Computed from the same exponent as the line above; the two values must change together.
        block[73] = SurfaceMaterial::SpecularNormalization(20);
        glUniform4fv(material, 19, block);
    }
};

// Combines one bit for each feature that PhongMesh and Camera() switch on: three constant colours,
// one material light and one queue light. A different set would select another shader variant, and
// the baseline would no longer run the program of the queue.
std::uint64_t PhongFlags()
{
    Bench& b = GetBench();
    std::uint64_t flags = 0;
    for (char const* name : {"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT", "USE_FRONT_SPECULAR_CONSTANT",
                             "USE_DIRECTIONAL_LIGHT0", "USE_GLOBAL_DIRECTIONAL_LIGHT0"})
        flags |= b.shaders->FindFlag(StringId(name)).second;
    return flags;
}

/// A 1024 x 768 colour texture with a depth buffer, bound for drawing.
struct PlainTarget
{
    GLuint framebuffer = 0, texture = 0, depth = 0;
    // Leaves the framebuffer bound, so the plain draws that follow land in it without a further
    // bind. The benchmarks create it after saving the device's state for that reason.
    PlainTarget()
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer reserves storage without uploading pixels; the contents are undefined
        // until the first clear.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The viewport is not part of the framebuffer object, so it has to be set separately to
        // cover the whole target.
        glViewport(0, 0, kWidth, kHeight);
    }
    ~PlainTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
    }
};

// Returns a new buffer that the caller must delete, and leaves it bound to GL_ARRAY_BUFFER.
GLuint Upload(std::vector<VertexPN> const& v)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(VertexPN)), v.data(), GL_STATIC_DRAW);
    return buffer;
}

void DrawBuffer(GLuint buffer, std::size_t count)
{
    // The bind has to come first: glVertexAttribPointer records the buffer bound at that moment,
    // and its last argument is then an offset into it. The null pointer means offset 0 for the
    // position, and 12 skips its three floats to reach the normal.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VertexPN), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(VertexPN), reinterpret_cast<void*>(12));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
}

// Expects the target to be bound already, since the clear acts on the current framebuffer. With
// LEQUAL and a clear depth of 1, the nearest surface wins and a later one of equal depth replaces
// it.
void BeginPlainFrame()
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void BM_TorusPhongBaseline(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    // The plain GL calls below change state behind the device's back. LoadInternalState at the end
    // is the counterpart, so a return added in between would have to call it too.
    b.device->SaveInternalState();
    PlainTarget target;
    PlainProgram program(PhongFlags());
    GLuint const buffer = Upload(b.torus.Data());
    // Needed before the loop because SetFrame and SetMaterial write into the program in use.
    glUseProgram(program.program);
    for (auto _ : state)
    {
        BeginPlainFrame();
        program.SetFrame(GetIdentityMatrix());
        program.SetMaterial(Color(0.8f, 0.5f, 0.2f, 1));
        DrawBuffer(buffer, b.torus.Data().size());
        glFinish();
    }
    glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    b.device->LoadInternalState();
}

void BM_BoxesBaseline(benchmark::State& state)
{
    Bench& b = GetBench();
    if (!b.Usable())
        return state.SkipWithError("no device");
    b.device->SaveInternalState();
    PlainTarget target;
    PlainProgram program(PhongFlags());
    std::vector<GLuint> buffers;
    // One buffer per box, filled before timing, so only drawing is measured.
    for (auto const& box : b.boxes)
        buffers.push_back(Upload(box.Data()));
    glUseProgram(program.program);
    for (auto _ : state)
    {
        BeginPlainFrame();
        for (std::size_t i = 0; i < buffers.size(); ++i)
        {
            // Uniforms are sent again for each box, 1,000 times a frame, although the world matrix
            // is the identity for all of them.
            program.SetFrame(GetIdentityMatrix());
            // i % 10 repeats the assignment of materials in BM_Boxes, so box i has the same colour
            // on both sides.
            program.SetMaterial(MaterialColour(int(i % 10)));
            DrawBuffer(buffers[i], 36);
        }
        glFinish();
    }
    glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
    glUseProgram(0);
    b.device->LoadInternalState();
}

} // namespace

// One iteration per repetition makes each sample a single frame, so the median is taken over 50
// frames. With more iterations it would be a median of averages. Only the aggregates are printed.
BENCHMARK(BM_TorusPhong)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusPhongIndexed)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// The uploads are sampled 10 times rather than 50.
BENCHMARK(BM_TorusUpload)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusUploadIndexed)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusPhongBaseline)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesBaseline)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusTransparent)->Iterations(1)->Repetitions(50)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
