/*
 * Compiles a vertex and a fragment shader, links them into a program, and stores the GL names with
 * the reflected attributes and uniforms under an id. Each program is linked twice: the first link
 * shows which attributes are active, the second puts their fixed locations into effect. Reflection
 * follows the second link, and any failure before that deletes what was made and returns an
 * invalid id. A stored entry owns its program and both shaders until it is destroyed or the table
 * is cleared.
 */
#include "rendering/ogl2/ShaderManager.h"

#include "ShaderReflection.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

// The position in this table is the attribute location: four kinds for each of eight sets. For
// example, texCoord2 is at 2 * 4 + 2 = 10. Reordering the names would change the location of every
// program's inputs.
std::array<char const*, 32> const AttributeNames = {
    "position0", "normal0", "texCoord0", "color0", "position1", "normal1", "texCoord1", "color1",
    "position2", "normal2", "texCoord2", "color2", "position3", "normal3", "texCoord3", "color3",
    "position4", "normal4", "texCoord4", "color4", "position5", "normal5", "texCoord5", "color5",
    "position6", "normal6", "texCoord6", "color6", "position7", "normal7", "texCoord7", "color7"};

namespace
{

// An info log of a shader or program object, read as `getLength` and `getLog` give it.
template <typename GetLength, typename GetLog> std::string ReadLog(GLuint object, GetLength getLength, GetLog getLog)
{
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // The buffer is longer than the log and filled with zeros, so the text is terminated even when
    // the log is empty.
    std::vector<char> log(static_cast<std::size_t>(std::max(0, length)) + 2, '\0');
    getLog(object, length + 1, nullptr, log.data());
    return log.data();
}

// Returns 0 when compilation fails, after logging the compiler's message and deleting the shader.
// GL copies the source text, so it need not outlive the call.
GLuint CreateShader(GLenum type, char const* text, ILogger* logger)
{
    GLuint const shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return shader;
    if (logger != nullptr)
        logger->Log(LogType::Error, ReadLog(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
    glDeleteShader(shader);
    return 0;
}

// A program is usable only when it linked and left nothing in its log; otherwise it is deleted.
bool IsValidProgram(GLuint program, ILogger* logger)
{
    // A mere warning in the log also rejects the program. When this returns false the program name
    // is already deleted, so callers have only the shaders left to release.
    std::string const log = ReadLog(program, glGetProgramiv, glGetProgramInfoLog);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1 && log.empty())
        return true;
    if (logger != nullptr)
        logger->Log(LogType::Error, log.c_str());
    glDeleteProgram(program);
    return false;
}

void DeleteObjects(ShaderManager::ShaderData const& data)
{
    // Deleting the program detaches its shaders, so the deletes that follow can free them at once.
    if (data.program != 0)
        glDeleteProgram(data.program);
    if (data.vertexShader != 0)
        glDeleteShader(data.vertexShader);
    if (data.pixelShader != 0)
        glDeleteShader(data.pixelShader);
}

} // namespace

ShaderManager::ShaderManager(DebugConfiguration const&)
{
}

ShaderManager::~ShaderManager()
{
    Clear();
}

ShaderResourceId ShaderManager::CreateShaderProgram(ShaderSources const& sources, ILogger* logger)
{
    // Both shaders are compiled before either is checked, so one call reports the errors of both.
    GLuint const vertexShader = CreateShader(GL_VERTEX_SHADER, sources.vertexSource.c_str(), logger);
    GLuint const pixelShader = CreateShader(GL_FRAGMENT_SHADER, sources.pixelSource.c_str(), logger);
    auto deleteShaders = [&] {
        if (vertexShader != 0)
            glDeleteShader(vertexShader);
        if (pixelShader != 0)
            glDeleteShader(pixelShader);
    };
    if (vertexShader == 0 || pixelShader == 0)
    {
        deleteShaders();
        return ShaderResourceId::Invalid();
    }
    GLuint const program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    glLinkProgram(program);
    if (!IsValidProgram(program, logger))
    {
        deleteShaders();
        return ShaderResourceId::Invalid();
    }

    // Fixed locations for the attributes the program reads.
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    // With a limit of 16 the loop ends at color3, and the names of sets 4 to 7 get no fixed
    // location.
    int const bound = std::min(maxAttributes, 32);
    // Locations can be queried only after a link, and a new binding has no effect until the next
    // one; hence the link before and after this loop.
    for (int k = 0; k < bound; ++k)
        if (glGetAttribLocation(program, AttributeNames[static_cast<std::size_t>(k)]) != -1)
            glBindAttribLocation(program, static_cast<GLuint>(k), AttributeNames[static_cast<std::size_t>(k)]);
    glLinkProgram(program);
    if (!IsValidProgram(program, logger))
    {
        deleteShaders();
        return ShaderResourceId::Invalid();
    }

    // GetUniforms sets sampler units with glUniform1i, which writes to the program in use. The
    // second link must already be done, since linking resets uniform values and may move their
    // locations.
    glUseProgram(program);
    ShaderData data;
    data.vertexShader = vertexShader;
    data.pixelShader = pixelShader;
    data.program = program;
    data.reflection.vertexDescription = ReflectAttributes(program, logger);
    std::vector<AnyUniformData> const uniforms = ListUniforms(program);
    GetUniforms(data.reflection.vertexStage, data.reflection.vertexStageConstants, uniforms, ShaderTypes::Vertex);
    GetUniforms(data.reflection.pixelStage, data.reflection.pixelStageConstants, uniforms, ShaderTypes::Pixel);
    // No program is in use after this, whatever was in use before the call.
    glUseProgram(0);
    for (std::size_t i = 0; i < 4; ++i)
        data.reflection.flags[i] = !sources.renderTargetNames[i].empty();
    ShaderResourceId const id = _shaders.Insert(data);
    if (!id.IsValid())
        DeleteObjects(data); // the table is full
    return id;
}

void ShaderManager::DestroyShaderProgram(ShaderResourceId id)
{
    if (ShaderData const* data = _shaders.Find(id))
    {
        // The record lives in the table, so its objects are deleted before it is removed.
        DeleteObjects(*data);
        _shaders.Remove(id);
    }
}

// Gives null for an unknown id. The GL objects named in the record are gone after
// DestroyShaderProgram or Clear.
ShaderManager::ShaderData const* ShaderManager::FindShaderData(ShaderResourceId id) const
{
    return _shaders.Find(id);
}

void ShaderManager::Clear()
{
    _shaders.ForEachLive([](ShaderData const& data) { DeleteObjects(data); });
    _shaders.Clear();
}

} // namespace TrevSDK::Rendering::Ogl2
