/*
 * Checks how declared resources become images in a ResourceDictionary, and how names are later
 * resolved to them. Each test builds resource descriptions, passes them through a parser into the
 * dictionary, and compares the lookups with what the fake factory recorded. The order of creation
 * matters, because a name finds only what is already in the dictionary. The later tests cover the
 * sampler and render target lists of a stage, and the release of everything the dictionary owns.
 */
#include "PipelineFakes.h"

#include "rendering/pipeline/ResourceParsing.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

using Testing::FakeFactory;
using F = PixelFormats;

class ResourceDictionaryTest : public ::testing::Test
{
protected:
    FakeFactory _factory;
    ExternalResourceDictionary _externals;
    // Declared last, so it is built after the factory and the externals it refers to and destroyed
    // before them. Its destructor still calls the factory to release images and buffers.
    std::unique_ptr<ResourceDictionary> _dictionary = std::make_unique<ResourceDictionary>(_factory, _externals);

    // The resource picks the matching overload of the parser through Accept, and the parser stores
    // the result in _dictionary under the resource's name. A resource that cannot be made adds no
    // entry.
    void Create(IResource const& resource)
    {
        detail::ResourceParser parser(*_dictionary, _factory);
        resource.Accept(parser);
    }
    // Format and sample count are given as text, so tests go through name parsing, while the size
    // is given as a value.
    static RenderTarget Target(std::string name, char const* format, char const* samples, Size size = {8, 8})
    {
        RenderTarget target;
        target.name = std::move(name);
        target.format.text = format;
        target.multiSampling.text = samples;
        target.size.value = size;
        return target;
    }
};

TEST_F(ResourceDictionaryTest, RenderTargetsTryEveryFormatPerSampleCountDownToOne)
{
    // Two separate refusals are at work: D32 is refused at every sample count, and all formats are
    // refused above 2 samples.
    _factory.refusedFormats = {F::D32};
    _factory.maximumSamples = 2;
    Create(Target("depth_target", "depth", "4"));
    std::vector<std::pair<F, unsigned>> tried;
    for (auto const& a : _factory.attempts)
        tried.emplace_back(a.format, a.multiSampling);
    // The four depth formats are tried in full at 4 and at 3 samples and fail. At 2 samples D32 is
    // still refused, D24X8 succeeds, and the search ends with the tenth attempt.
    std::vector<std::pair<F, unsigned>> const expected{
        {F::D32, 4}, {F::D24X8, 4}, {F::D24S8, 4}, {F::D16, 4}, {F::D32, 3}, {F::D24X8, 3},
        {F::D24S8, 3}, {F::D16, 3}, {F::D32, 2}, {F::D24X8, 2}};
    EXPECT_EQ(tried, expected);
    auto const made = _dictionary->FindRenderTarget("depth_target");
    ASSERT_TRUE(made);
    EXPECT_EQ(_factory.GetResourceDescription(*made).format, F::D24X8);

    // No sample count tries nothing; no format makes nothing.
    _factory.attempts.clear();
    RenderTarget none = Target("none", "depth", "4");
    // The text has to be emptied for the value of 0 to take effect.
    none.multiSampling.text.clear();
    none.multiSampling.value = 0;
    Create(none);
    // Format names are case-sensitive: "Depth" is not "depth", so there is no format to try.
    Create(Target("unknown", "Depth", "1"));
    EXPECT_TRUE(_factory.attempts.empty());
    EXPECT_FALSE(_dictionary->FindRenderTarget("none"));
    EXPECT_FALSE(_dictionary->FindRenderTarget("unknown"));
}

TEST_F(ResourceDictionaryTest, ResolvedTargetsNameSingleSampleSourcesAndCopyMultisampledOnes)
{
    Create(Target("single", "rgba", "1"));
    Create(Target("multi", "rgba", "4"));
    ImageResourceId const single = *_dictionary->FindRenderTarget("single");
    ResolvedRenderTarget alias, copy;
    alias.name = "alias";
    alias.source.text = "single";
    copy.name = "copy";
    copy.source.text = "multi";
    Create(alias);
    Create(copy);
    // The alias shares the id of its source, and no image is made for it.
    EXPECT_EQ(_dictionary->FindRenderTarget("alias"), single);
    ImageResourceId const resolved = *_dictionary->FindRenderTarget("copy");
    EXPECT_NE(resolved, *_dictionary->FindRenderTarget("multi"));
    auto const description = _factory.GetResourceDescription(resolved);
    EXPECT_EQ(description.multiSampling, 1u);
    // "rgba" stands for B8G8R8A8 here, and the copy takes both format and size from its source,
    // reducing only the sample count.
    EXPECT_EQ(description.format, F::B8G8R8A8);
    EXPECT_EQ(description.size, (Size{8, 8}));
    EXPECT_EQ(alias.GetMultiSampling(*_dictionary, _factory), 1u);
    EXPECT_EQ(copy.GetFormat(*_dictionary, _factory), std::vector<F>{F::B8G8R8A8});

    // Clear destroys the three owned images once each, and a second Clear releases nothing.
    _dictionary->Clear();
    // Four names but three images: "single", "multi" and the one behind "copy". "alias" shares an
    // image with "single", which must not be destroyed a second time on its account.
    EXPECT_EQ(_factory.destroyedImages.size(), 3u);
    EXPECT_EQ(_factory.liveVertexBuffers, 0);
    _dictionary->Clear();
    EXPECT_EQ(_factory.destroyedImages.size(), 3u);
}

TEST_F(ResourceDictionaryTest, ExternalNamesHideDeclaredResourcesAndServeAsTextures)
{
    ImageResourceId const external = _factory.MakeImage({4, 4}, F::R8G8B8A8);
    // Added after the dictionary was built and still found, so the dictionary looks at the
    // externals when asked rather than when constructed.
    _externals.Add("shared", external);
    Create(Target("shared", "rgba", "1"));
    // The declaration under the same name does not replace the external image, so code outside the
    // pipeline decides what "shared" means.
    EXPECT_EQ(_dictionary->FindRenderTarget("shared"), external);
    EXPECT_EQ(_dictionary->FindRenderTexture("shared"), external);
    EXPECT_TRUE(_dictionary->Has("shared"));
    EXPECT_FALSE(_dictionary->Has("other"));
    // Any one kind makes a name known.
    _dictionary->AddMatrix("matrix", MMTransformMatrix());
    _dictionary->AddColor("colour", Common::Color(1, 0, 0, 1));
    _dictionary->AddRenderTarget("target", _factory.MakeImage({4, 4}, F::R8G8B8A8));
    for (char const* name : {"matrix", "colour", "target"})
        EXPECT_TRUE(_dictionary->Has(name)) << name;
}

TEST_F(ResourceDictionaryTest, ANameDeclaredAgainReleasesTheImageItStoodFor)
{
    Create(Target("twice", "rgba", "1"));
    ImageResourceId const first = *_dictionary->FindRenderTarget("twice");
    Create(Target("twice", "rgba", "1"));
    // A meaningful check, because the factory never hands out the same index twice.
    EXPECT_NE(*_dictionary->FindRenderTarget("twice"), first);
    // Exactly one release, and of the old image. Resetting the dictionary then releases the second
    // one, which leaves the factory empty.
    EXPECT_EQ(_factory.destroyedImages, std::vector<std::uint32_t>{first.GetIndex()});
    _dictionary.reset();
    EXPECT_TRUE(_factory.images.empty());
}

TEST_F(ResourceDictionaryTest, NamesFindOnlyEarlierResourcesWhilePointersToSizesWorkInAnyOrder)
{
    RenderTarget later = Target("later", "rgba", "1", {32, 16});
    RenderTarget early = Target("early", "rgba", "1");
    // The size value is emptied so that only the pointer to the other description can supply a
    // size.
    early.size.value = {};
    early.size.description = &later;
    RenderTarget byName = Target("by_name", "rgba", "1");
    byName.size.text = "later";
    Create(early);
    Create(byName);
    Create(later);
    // "later" has no image yet when "early" is made. The pointer works all the same, because the
    // size is read from the description and not from the dictionary.
    EXPECT_EQ(_factory.GetResourceDescription(*_dictionary->FindRenderTarget("early")).size, (Size{32, 16}));
    // At this point the name "later" is unknown, and the result is 16 by 16. That is neither the
    // 32 by 16 of the target named nor the 8 by 8 value still set in the description, so a name
    // takes precedence over a value even when it fails to resolve.
    EXPECT_EQ(_factory.GetResourceDescription(*_dictionary->FindRenderTarget("by_name")).size, (Size{16, 16}));
}

TEST_F(ResourceDictionaryTest, StageListsKeepWhatResolves)
{
    RenderTexture texture;
    texture.name = "texture";
    texture.format.value = F::R8G8B8A8;
    texture.size.value = {4, 4};
    Create(texture);
    EXPECT_EQ(static_cast<std::uint32_t>(_factory.textureAttempts.at(0).usage), 3u);
    SamplerStateValueDescription nearest;
    nearest.text = "render_target_sampling";
    std::vector<SamplerDescription> samplers;
    for (int i = 0; i < 5; ++i)
    {
        SamplerDescription sampler;
        sampler.name = StringId("s" + std::to_string(i));
        sampler.texture.value = &texture;
        sampler.samplerState = nearest;
        // The fifth sampler gets a state of its own. Its text is cleared because the name would
        // otherwise be used instead of the value.
        if (i == 4)
            sampler.samplerState.value.filter = 1, sampler.samplerState.text.clear();
        samplers.push_back(sampler);
    }
    FixedSizeVector<SamplerStateMapping, 4u> mappings;
    ParseSamplers(samplers, mappings, *_dictionary, _factory);
    EXPECT_EQ(mappings.size, 4u);
    // The first four samplers ask for the same state and share one object. The list is full before
    // the fifth is looked at, so its different state is never requested.
    EXPECT_EQ(_factory.samplerStates.size(), 1u) << "the fifth sampler's state is never made";
    // A format name passes the texture test but resolves to no image: skipped.
    samplers[0].texture.text = "rgba";
    mappings.clear();
    ParseSamplers(samplers, mappings, *_dictionary, _factory);
    EXPECT_EQ(mappings.size, 4u);
    // A skipped sampler takes up no slot. With s0 dropped, s1 to s4 fill all four, so the limit
    // applies to bound samplers and not to positions in the list.
    EXPECT_EQ(mappings.items[0].name, StringId("s1"));
    EXPECT_EQ(mappings.items[3].name, StringId("s4"));
    samplers[0].texture.text.clear();
    // A sampler texture given by name resolves to the render texture of that name.
    samplers.assign(1, samplers[0]);
    samplers[0].texture = {nullptr, "texture"};
    mappings.clear();
    ParseSamplers(samplers, mappings, *_dictionary, _factory);
    ASSERT_EQ(mappings.size, 1u);
    EXPECT_EQ(mappings.items[0].image, *_dictionary->FindRenderTexture("texture"));
    // A sampler whose state the device cannot make binds nothing.
    samplers[0].samplerState.text.clear();
    // The failure only shows if the factory is really asked, so the state is described by value
    // with a filter that was not set earlier in this test.
    samplers[0].samplerState.value.filter = 2;
    _factory.failSamplerStates = true;
    mappings.clear();
    ParseSamplers(samplers, mappings, *_dictionary, _factory);
    EXPECT_EQ(mappings.size, 0u);
    _factory.failSamplerStates = false;

    std::vector<NamedRenderTargetDescription> targets;
    for (int i = 0; i < 5; ++i)
        targets.push_back({StringId("out" + std::to_string(i)), {nullptr, "texture"}});
    // The same rule as for samplers: out0 resolves to nothing and is left out, so out1 moves into
    // slot 0 and out4 still fits.
    targets[0].target.text = "missing";
    FixedSizeVector<ColorRenderTargetMapping, 4u> colours;
    // Filled with recognisable values beforehand, so that the check below can tell an untouched
    // mapping from one that was reset.
    DepthStencilMapping depth{ImageResourceId::Make(77, 0, 3), 9};
    ParseRenderTargets(targets, {nullptr, "missing"}, colours, depth, *_dictionary, _factory);
    EXPECT_EQ(colours.size, 4u);
    EXPECT_EQ(colours.items[0].name, StringId("out1"));
    EXPECT_EQ(colours.items[0].format, static_cast<std::uint32_t>(F::R8G8B8A8));
    EXPECT_EQ(depth.image, ImageResourceId::Make(77, 0, 3)) << "an unresolved depth target leaves it as it was";
}

// The buffer belongs to the dictionary: one is alive while the dictionary exists and none after it
// is gone.
TEST_F(ResourceDictionaryTest, UnitSquareIsMadeOnceAndReleased)
{
    EXPECT_FALSE(_dictionary->GetUnitSquareVertexBuffer().IsAbsent());
    EXPECT_EQ(_factory.liveVertexBuffers, 1);
    _dictionary.reset();
    EXPECT_EQ(_factory.liveVertexBuffers, 0);
    _factory.failVertexBuffers = true;
    // The failure is switched on before this dictionary is built, so it takes effect whether the
    // buffer is made at construction or at first use. A failed buffer gives an absent id, not an
    // exception.
    ResourceDictionary without(_factory, _externals);
    EXPECT_TRUE(without.GetUnitSquareVertexBuffer().IsAbsent());
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
