/*
 * Assembles a pipeline description in memory: techniques hold passes, passes hold commands, and
 * resource areas hold targets and textures. Builders that return a pointer keep the new object in
 * a container of the description and lend it out, so the caller can go on filling it but must not
 * delete it or use it once its owner is gone. Adding a pass does not schedule it: SetPipeline
 * names the passes that form the technique's sequence.
 */
#include "rendering/pipeline/description/PipelineDescription.h"

namespace TrevSDK::Rendering::Pipeline
{

template <typename Base>
IRenderTarget* ResourceAreaDescription<Base>::AddRenderTarget(std::string const& name,
                                                               PixelFormatValueDescription format,
                                                               SizeValueDescription size,
                                                               MultiSamplingValueDescription multiSampling)
{
    auto target = std::make_shared<RenderTarget>();
    target->name = name;
    target->format = std::move(format);
    target->size = std::move(size);
    target->multiSampling = std::move(multiSampling);
    // The list shares ownership, which keeps the returned raw pointer valid after the local shared
    // pointer ends.
    resources.push_back(target);
    return target.get();
}

template <typename Base>
IRenderTexture* ResourceAreaDescription<Base>::AddRenderTexture(std::string const& name,
                                                                 PixelFormatValueDescription format,
                                                                 SizeValueDescription size)
{
    auto texture = std::make_shared<RenderTexture>();
    texture->name = name;
    texture->format = std::move(format);
    texture->size = std::move(size);
    resources.push_back(texture);
    return texture.get();
}

template <typename Base>
IRenderTarget* ResourceAreaDescription<Base>::AddResolvedRenderTarget(std::string const& name, TargetDescription source)
{
    auto resolved = std::make_shared<ResolvedRenderTarget>();
    resolved->name = name;
    resolved->source = std::move(source);
    resources.push_back(resolved);
    return resolved.get();
}

// The member templates are defined in this source file, so each base used elsewhere has to be
// instantiated here; a further base without such a line would fail at link time.
template class ResourceAreaDescription<IPipelineDescription>;
template class ResourceAreaDescription<ITechniqueDescription>;

void PassDescription::AppendClear(TargetDescription target, ColorDescription color)
{
    auto command = std::make_shared<ClearColorCommandDescription>();
    command->target = std::move(target);
    command->color = std::move(color);
    // Nothing reads the local pointer again, so it can be moved into the list, which keeps the
    // commands in the order of the calls.
    commands.push_back(std::move(command));
}

void PassDescription::AppendClear(TargetDescription colorTarget, TargetDescription depthTarget, float depth)
{
    auto command = std::make_shared<ClearDepthCommandDescription>();
    command->colorTarget = std::move(colorTarget);
    command->depthTarget = std::move(depthTarget);
    command->depth = depth;
    commands.push_back(std::move(command));
}

void PassDescription::AppendResolve(TargetDescription source, TargetDescription destination)
{
    auto command = std::make_shared<ResolveCommandDescription>();
    command->source = std::move(source);
    command->destination = std::move(destination);
    commands.push_back(std::move(command));
}

IPipelineStageDescription* PassDescription::AppendDrawQuad(std::string const& shaderName)
{
    auto command = std::make_shared<DrawQuadCommandDescription>(shaderName);
    // Copied rather than moved: command.get() is read on the next line and would give null after a
    // move.
    commands.push_back(command);
    return command.get();
}

IPipelineStageDescription* PassDescription::AppendDrawGeometry(std::string const& shaderName)
{
    auto command = std::make_shared<DrawGeometryCommandDescription>(shaderName);
    commands.push_back(command);
    return command.get();
}

IPassDescription* TechniqueDescription::AddPass(std::string const& passName)
{
    // The caller keeps this element's address and SetPipeline stores it, so the container must not
    // relocate its elements when further passes are added.
    PassDescription& pass = passes.emplace_back();
    pass.name = passName;
    return &pass;
}

void TechniqueDescription::SetPipeline(IPassDescription** entries, unsigned int count)
{
    // A second call replaces the earlier sequence, and a count of 0 leaves it empty. Null entries
    // and passes of another class fail the cast and are skipped, so the sequence can be shorter
    // than count.
    sequence.clear();
    for (unsigned int i = 0; i < count; ++i)
        if (auto* pass = dynamic_cast<PassDescription*>(entries[i]))
            sequence.push_back(pass);
}

ITechniqueDescription* PipelineDescription::AppendTechnique(std::string const& techniqueName)
{
    return AppendTechnique(techniqueName, false);
}

ITechniqueDescription* PipelineDescription::AppendTechnique(std::string const& techniqueName, bool alwaysProcess)
{
    auto technique = std::make_shared<TechniqueDescription>();
    technique->name = techniqueName;
    technique->alwaysProcess = alwaysProcess;
    techniques.push_back(technique);
    return technique.get();
}

std::unique_ptr<IPipelineDescription> CreateEmptyDescription()
{
    return std::make_unique<PipelineDescription>();
}

} // namespace TrevSDK::Rendering::Pipeline
