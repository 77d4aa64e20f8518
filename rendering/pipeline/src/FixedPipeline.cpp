#include "rendering/pipeline/FixedPipeline.h"

#include "rendering/pipeline/ResourceParsing.h"

#include <algorithm>
#include <exception>

namespace TrevSDK::Rendering::Pipeline
{

FixedPipeline::FixedPipeline(PipelineDescription const& description, IResourceFactory& factory,
                             ExternalResourceDictionary const& externals, DebugConfiguration const& debug)
    : _resources(factory, externals), _resourceFactory(factory), _debugConfiguration(&debug)
{
    try
    {
        _state = description.state;
        detail::ResourceParser parser(_resources, factory);
        for (auto const& resource : description.resources)
            resource->Accept(parser);
        ParseSamplers(description.vertexShaderSamplers, _vertexShaderSamplers, _resources, factory);
        ParseSamplers(description.pixelShaderSamplers, _pixelShaderSamplers, _resources, factory);
        std::vector<Technique> techniques = Parse(description, _resources, factory);
        _techniques.reserve(techniques.size());
        for (std::size_t i = 0; i < techniques.size(); ++i)
            _techniques.push_back({StringId(description.techniques[i]->name), std::move(techniques[i]), {}, {}});
        InitializeDebugInfos();
    }
    catch (...)
    {
        ReleaseDebugInfos();
        throw; // the dictionary releases its resources as it goes
    }
}

FixedPipeline::~FixedPipeline()
{
    ReleaseDebugInfos();
}

void FixedPipeline::ReleaseDebugInfos() noexcept
{
    try
    {
        for (TechniqueData& data : _techniques)
        {
            if (!data.debugInfo.IsAbsent())
                _resourceFactory.DestroyDebugInfo(data.debugInfo);
            data.debugInfo = DebugInfoId();
            for (Pass& pass : data.technique.passes)
            {
                if (!pass.debugInfo.IsAbsent())
                    _resourceFactory.DestroyDebugInfo(pass.debugInfo);
                pass.debugInfo = DebugInfoId();
            }
        }
    }
    catch (...)
    {
        std::terminate(); // the device failed while releasing: nothing sound is left to do
    }
}

void FixedPipeline::InitializeDebugInfos()
{
    if (_debugConfiguration->level == 0)
        return;
    for (TechniqueData& data : _techniques)
    {
        DebugInfo technique;
        technique.label = data.technique.stage.name;
        technique.color = Common::Color(1, 0, 1, 1);
        data.debugInfo = _resourceFactory.CreateDebugInfo(technique);
        for (Pass& pass : data.technique.passes)
        {
            if (!pass.debugInfo.IsAbsent())
                _resourceFactory.DestroyDebugInfo(pass.debugInfo);
            pass.debugInfo = DebugInfoId();
            DebugInfo info;
            info.label = pass.stage.name;
            info.color = Common::Color(0.5f, 0, 1, 1);
            pass.debugInfo = _resourceFactory.CreateDebugInfo(info);
        }
    }
}

void FixedPipeline::Process(ICommandQueue& queue, GpuContextConfiguration const& configuration,
                            IRenderable** renderables, unsigned int count)
{
    AssignToTechniques(renderables, count);
    Sort();
    Process(queue, configuration);
    Clear();
}

void FixedPipeline::AssignToTechniques(IRenderable** renderables, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
    {
        StringId const technique = renderables[i]->GetTechnique();
        auto const found = std::find_if(_techniques.begin(), _techniques.end(),
                                        [&](TechniqueData const& data) { return data.name == technique; });
        if (found != _techniques.end())
            found->renderables.push_back(renderables[i]);
    }
}

void FixedPipeline::Sort()
{
    for (TechniqueData& data : _techniques)
    {
        _sortingData.resize(data.renderables.size());
        for (std::size_t i = 0; i < data.renderables.size(); ++i)
            _sortingData[i] = {data.renderables[i], data.renderables[i]->GetSortingKey()};
        std::sort(_sortingData.begin(), _sortingData.end(),
                  [](SortingData const& a, SortingData const& b) { return a.sortingKey < b.sortingKey; });
        for (std::size_t i = 0; i < data.renderables.size(); ++i)
            data.renderables[i] = _sortingData[i].renderable;
    }
}

void FixedPipeline::Process(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    GpuContextConfiguration running = configuration;
    running.dynamicState = AddOptionalState(running.dynamicState, _state);
    AddSamplers(running.vertexShaderMapping, _vertexShaderSamplers);
    AddSamplers(running.pixelShaderMapping, _pixelShaderSamplers);
    DebugConfiguration const& debug = *_debugConfiguration;
    for (TechniqueData& data : _techniques)
    {
        bool const bracket = debug.debugEvents && !data.debugInfo.IsAbsent();
        if (bracket)
            queue.BeginDebugEvent(data.debugInfo);
        data.technique.Process(queue, data.renderables.data(), static_cast<unsigned int>(data.renderables.size()),
                               running, debug);
        if (bracket)
            queue.EndDebugEvent();
    }
}

void FixedPipeline::Clear()
{
    for (TechniqueData& data : _techniques)
        data.renderables.clear();
}

} // namespace TrevSDK::Rendering::Pipeline
