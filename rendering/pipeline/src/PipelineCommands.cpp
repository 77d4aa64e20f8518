#include "rendering/pipeline/PipelineCommands.h"

#include "StageBuilding.h"
#include "rendering/pipeline/description/DescriptionValues.h"

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

class CommandParser : public ICommandDescriptionVisitor
{
public:
    CommandParser(ResourceDictionary& dictionary, IResourceFactory& factory) : _dictionary(dictionary), _factory(factory) {}

    void Visit(ClearColorCommandDescription const& description) override
    {
        auto command = std::make_shared<ClearColorCommand>();
        command->target = Parse(description.target, _dictionary, _factory);
        command->color = Common::Color(0, 0, 0, 1);
        Parse(command->color, description.color, _dictionary); // an unresolved text clears with its fall-back
        commands.push_back(std::move(command));
    }
    void Visit(ClearDepthCommandDescription const& description) override
    {
        auto command = std::make_shared<ClearDepthCommand>();
        command->colorTarget = Parse(description.colorTarget, _dictionary, _factory);
        command->depthTarget = Parse(description.depthTarget, _dictionary, _factory);
        command->depth = description.depth;
        commands.push_back(std::move(command));
    }
    void Visit(ResolveCommandDescription const& description) override
    {
        auto command = std::make_shared<ResolveCommand>();
        command->source = Parse(description.source, _dictionary, _factory);
        command->destination = Parse(description.destination, _dictionary, _factory);
        if (!(command->source == command->destination))
            commands.push_back(std::move(command));
    }
    void Visit(DrawQuadCommandDescription const& description) override
    {
        auto command = std::make_shared<DrawQuadCommand>();
        command->stage = MakeStage(description, _dictionary, _factory);
        command->shaderName = StringId(description.shaderName);
        command->vertexBuffer = _dictionary.GetUnitSquareVertexBuffer();
        commands.push_back(std::move(command));
    }
    void Visit(DrawGeometryCommandDescription const& description) override
    {
        auto command = std::make_shared<DrawGeometryCommand>();
        command->stage = MakeStage(description, _dictionary, _factory);
        command->shaderName = StringId(description.shaderName);
        commands.push_back(std::move(command));
    }

    std::vector<std::shared_ptr<ICommand>> commands;

private:
    ResourceDictionary& _dictionary;
    IResourceFactory& _factory;
};

} // namespace

void ClearColorCommand::Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&)
{
    float r = 0, g = 0, b = 0, a = 0;
    color.Get(r, g, b, a);
    queue.Clear(target, r, g, b, a);
}

void ClearDepthCommand::Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&)
{
    queue.Clear(colorTarget, depthTarget, depth);
}

void ResolveCommand::Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&)
{
    queue.Copy(source, destination);
}

void DrawQuadCommand::Execute(ICommandQueue& queue, IRenderable**, unsigned int,
                              GpuContextConfiguration const& configuration)
{
    GpuContextConfiguration local = stage.Process(configuration);
    local.vertexDescription = GetVertexPDescription();
    local.shaderKey.name = shaderName;
    queue.SetConfiguration(local);
    queue.Draw(vertexBuffer, 0, 6);
}

void DrawGeometryCommand::Execute(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                                  GpuContextConfiguration const& configuration)
{
    if (count == 0)
        return;
    GpuContextConfiguration local = stage.Process(configuration);
    local.shaderKey.name = shaderName;
    for (unsigned int i = 0; i < count; ++i)
        renderables[i]->AddCommands(queue, local);
}

std::vector<std::shared_ptr<ICommand>> ParseCommands(PassDescription const& pass, ResourceDictionary& resources,
                                                     IResourceFactory& factory)
{
    CommandParser parser(resources, factory);
    for (auto const& command : pass.commands)
        command->Accept(parser);
    return std::move(parser.commands);
}

} // namespace TrevSDK::Rendering::Pipeline
