// Each vertex record drawn on the OpenGL 2 device by a program that shows one attribute per colour
// output: the read-back shows the values, so the driver reads the records at our offsets.

#include "OnDeviceTest.h"
#include "ReadRgba.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using Rgba = std::array<unsigned char, 4>;

// Components lie between 0 and 1 so that they survive being written as a colour, and they differ
// from one another so that a wrong offset or a swapped component shows. As bytes they read 51, 102
// and 153.
MMPoint3d<float> const kNormal(0.2f, 0.4f, 0.6f);
float const kU = 0.8f, kV = 0.1f;
Rgba const kColor{10, 20, 30, 40};

// The program for a description: every attribute it has goes to an output of its own name.
class AttributeShaders : public IShaderSourceManager
{
public:
    // The description is fixed here and the shader key is ignored later, so one instance serves
    // one record layout only.
    explicit AttributeShaders(VertexDescription d) : _d(d) {}
    ShaderSources GetShaderSources(ShaderKey const&) override
    {
        std::string vs = "#version 120\nattribute vec3 position0;\n", ps = "#version 120\n", vsMain, psMain;
        std::vector<std::string> outputs;
        // Passes one attribute through a varying of its own to the next free output. For normal0
        // as the first call, the vertex program gets "n = normal0;" and the pixel program
        // "gl_FragData[0] = vec4(n, 1.0);". The index is the size of outputs before the push, so
        // the push has to come last.
        auto const add = [&](char const* attribute, char const* type, char const* varying, char const* value) {
            vs += std::string("attribute ") + type + " " + attribute + ";\nvarying " + type + " " + varying + ";\n";
            ps += std::string("varying ") + type + " " + varying + ";\n";
            vsMain += std::string(varying) + " = " + attribute + ";\n";
            psMain += "gl_FragData[" + std::to_string(outputs.size()) + "] = " + value + ";\n";
            outputs.push_back(varying);
        };
        if (_d.numberOfNormals)
            add("normal0", "vec3", "n", "vec4(n, 1.0)");
        if (_d.numberOfTextureCoordinates)
            add("texCoord0", "vec2", "t", "vec4(t, 0.0, 1.0)");
        if (_d.numberOfColors)
            add("color0", "vec4", "c", "c");
        if (outputs.empty())
        {
            // Positions only: the depth of the square (0.5) shows in every channel.
            vs += "varying float p;\n";
            ps += "varying float p;\n";
            vsMain += "p = position0.z;\n";
            psMain += "gl_FragData[0] = vec4(p, p, p, 1.0);\n";
            outputs.push_back("p");
        }
        // renderTargetNames[k] names what gl_FragData[k] writes. For a record with all three
        // attributes that gives n, t, c for 0, 1, 2, and the test's targets are matched to these
        // names.
        ShaderSources s;
        s.vertexSource = vs + "void main() { gl_Position = vec4(position0, 1.0);\n" + vsMain + "}\n";
        s.pixelSource = ps + "void main() {\n" + psMain + "}\n";
        for (std::size_t k = 0; k < outputs.size(); ++k)
            s.renderTargetNames[k] = outputs[k];
        return s;
    }

private:
    VertexDescription _d;
};

// Builds the six vertices of the square as raw bytes, one record after another with sizeof(Record)
// as the stride. Record has to be named by the caller, since it can't be deduced from a lambda,
// and it must be trivially copyable for memcpy.
template <typename Record> std::vector<unsigned char> Square(std::function<Record(MMPoint3d<float> const&)> make)
{
    VertexP corners[6];
    FillUnitSquare(corners, 0.5f);
    std::vector<unsigned char> bytes(6 * sizeof(Record));
    for (int i = 0; i < 6; ++i)
    {
        Record const r = make(MMPoint3d<float>(corners[i].x, corners[i].y, corners[i].z));
        std::memcpy(bytes.data() + i * sizeof(Record), &r, sizeof(Record));
    }
    return bytes;
}

// One vertex layout with the bytes to draw; the name also serves as the shader key and in failure
// messages.
struct RecordCase
{
    char const* name;
    VertexDescription description;
    std::vector<unsigned char> vertices;
};

// All the records carry the same normal, texture coordinates and colour at every corner.
// Interpolation therefore leaves the values unchanged, and one set of expected bytes fits every
// layout.
std::vector<RecordCase> Records()
{
    unsigned char const r = kColor[0], g = kColor[1], b = kColor[2], a = kColor[3];
    return {
        {"VertexP", GetVertexPDescription(), Square<VertexP>([](auto const& p) { return VertexP(p); })},
        {"VertexPC", GetVertexPCDescription(),
         Square<VertexPC>([&](auto const& p) { return VertexPC(p.x, p.y, p.z, r, g, b, a); })},
        {"VertexPN", GetVertexPNDescription(), Square<VertexPN>([](auto const& p) { return VertexPN(p, kNormal); })},
        {"VertexPNC", GetVertexPNCDescription(), Square<VertexPNC>([&](auto const& p) {
             return VertexPNC(p.x, p.y, p.z, kNormal.x, kNormal.y, kNormal.z, r, g, b, a);
         })},
        {"VertexPNT", GetVertexPNTDescription(),
         Square<VertexPNT>([](auto const& p) { return VertexPNT(p, kNormal, kU, kV); })},
        {"VertexPNTC", GetVertexPNTCDescription(),
         Square<VertexPNTC>([&](auto const& p) { return VertexPNTC(p, kNormal, kU, kV, r, g, b, a); })},
        {"VertexPT", GetVertexPTDescription(), Square<VertexPT>([](auto const& p) { return VertexPT(p, kU, kV); })},
        {"VertexPTC", GetVertexPTCDescription(),
         Square<VertexPTC>([&](auto const& p) { return VertexPTC(p, kU, kV, r, g, b, a); })},
    };
}

// Rounds to the nearest byte where a bare cast would cut off: 0.5 gives 128 and 0.1 gives 26. The
// value must lie between 0 and 1.
unsigned char Byte(float v) { return static_cast<unsigned char>(v * 255.0f + 0.5f); }

class VertexRecordsOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    // Index 5 is row 1, column 1 of the 4 by 4 image, one of the four pixels around the centre.
    // The image must have that size, as the test's targets do.
    Rgba Centre(IGpuContext& context, ImageResourceId image)
    {
        std::vector<Rgba> pixels;
        TrevOgl2Test::ReadRgba(context, image, Size{4, 4}, pixels);
        return pixels[5];
    }
};

// A difference of 1 is allowed because the device may round a float to a byte the other way: 0.1 *
// 255 is 25.5, so 25 and 26 are both fair.
void ExpectNear(Rgba actual, Rgba expected, char const* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << what << " channel " << c;
}

// Targets are listed colour, normal, texture coordinate: not the program's output order.
TEST_F(VertexRecordsOnDeviceTest, EveryRecordReachesTheProgramAndOutputsBindByName)
{
    for (RecordCase const& record : Records())
    {
        SCOPED_TRACE(record.name);
        // A fresh context for each record, because the shader source is tied to that record's
        // description.
        auto context = Pipeline::CreateGpuContext(_device, std::make_shared<AttributeShaders>(record.description));
        RenderTargetResourceDescription d;
        d.size = Size{4, 4};
        d.format = PixelFormats::R8G8B8A8;
        GpuContextConfiguration c;
        c.vertexDescription = record.description;
        c.shaderKey = {StringId(record.name), 0};
        struct Output
        {
            char const* name;
            bool present;
            Rgba expected;
        };
        VertexDescription const v = record.description;
        // For VertexPNTC the first target is c while the program's first output is n, so binding
        // by position instead of by name would put the normal into the colour target. The p entry
        // applies only to VertexP, which has no other attribute to show.
        Output const outputs[] = {
            {"c", v.numberOfColors > 0, kColor},
            {"n", v.numberOfNormals > 0, {Byte(kNormal.x), Byte(kNormal.y), Byte(kNormal.z), 255}},
            {"t", v.numberOfTextureCoordinates > 0, {Byte(kU), Byte(kV), 0, 255}},
            {"p", v.numberOfColors + v.numberOfNormals + v.numberOfTextureCoordinates == 0, {Byte(0.5f), Byte(0.5f), Byte(0.5f), 255}},
        };
        std::vector<std::pair<Output, ImageResourceId>> bound;
        for (Output const& o : outputs)
            if (o.present)
            {
                ImageResourceId const image = context->CreateRenderTargetResource(d);
                // Cleared to zero, which matches none of the expected colours, so a target the
                // draw did not reach fails the comparison.
                context->Clear(image, 0, 0, 0, 0);
                c.renderTargets.push_back({StringId(o.name), image, 2});
                bound.emplace_back(o, image);
            }
        VertexBufferId const buffer = context->CreateVertexBuffer(6, v, false);
        MappedVertexBuffer const mapped = context->Map(buffer);
        ASSERT_NE(mapped.data, nullptr);
        // The record's size in C++ must equal the stride the description implies. Checking it
        // first also keeps the copy below within the six vertices that were mapped.
        ASSERT_EQ(record.vertices.size(), 6 * GetStride(v));
        std::memcpy(mapped.data, record.vertices.data(), record.vertices.size());
        context->Unmap(mapped);
        // Set only now that the render targets have been added, and before the draw that uses
        // them.
        context->SetConfiguration(c);
        context->Draw(buffer, 0, 6);
        for (auto const& [output, image] : bound)
        {
            // The read-back has to come before the image is destroyed.
            ExpectNear(Centre(*context, image), output.expected, output.name);
            context->DestroyImageResource(image);
        }
        context->DestroyVertexBuffer(buffer);
    }
}

} // namespace
} // namespace TrevSDK::Rendering
