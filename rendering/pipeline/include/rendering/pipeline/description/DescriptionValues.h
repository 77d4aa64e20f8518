#pragma once

// How the values of a description become concrete values while a pipeline is built. Nothing here
// throws (allocation aside) or reports: what does not resolve falls back quietly.

#include "rendering/pipeline/description/DescriptionInterfaces.h"

#include <string>
#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

/// A colour: the value when the text is empty; else three or four numbers of the text (red, green,
/// blue and optionally alpha, unclamped); else the colour the text names. False, with (1, 0, 1, 1), when
/// none of these applies. Numbers are the maximal runs of '+', ',', '-', '.', 'e', 'E' and digits that
/// read as one decimal number and do not end in a sign or an exponent letter.
bool Parse(Common::Color& color, ColorDescription const& description, ResourceDictionary& dictionary);

/// "<width>x<height>", each 1 to 2^32 - 1 without leading zeros, and nothing else.
bool TryParseExplicitSize(Size& size, std::string const& text);
/// An explicit size, else the size of the render target or render texture of that name.
bool ParseSize(Size& size, std::string const& text, IResourceFactory& factory, ResourceDictionary const& dictionary);
/// The pointer's size, else the text's (16 x 16 when it does not resolve), else the value.
Size Parse(SizeValueDescription const& description, ResourceDictionary& dictionary, IResourceFactory& factory);

/// Appends the format a format name names, or the candidates of a class name ("color", "rgb", "rgba",
/// "depth", "depth_stencil"), most wanted first.
bool TryParseExplicitPixelFormat(std::vector<PixelFormats>& formats, std::string const& text);
/// A format or class name, else the one format of the render target or texture of that name.
bool ParsePixelFormat(std::vector<PixelFormats>& formats, std::string const& text, IResourceFactory& factory,
                      ResourceDictionary const& dictionary);
/// The pointer's candidates, else the text's (none when it does not resolve), else the one value.
std::vector<PixelFormats> Parse(PixelFormatValueDescription const& description, ResourceDictionary& dictionary,
                                IResourceFactory& factory);

/// A number 1 to 16 (true) or any other number (false); else the sample count of the render target of
/// that name, or 1 for a render texture of that name. `samples` is 1 unless set.
bool ParseMultiSampling(unsigned int& samples, std::string const& text, IResourceFactory& factory,
                        ResourceDictionary const& dictionary);
/// The pointer's count, else the text's (1 when it does not resolve), else the value unchecked.
unsigned int Parse(MultiSamplingValueDescription const& description, ResourceDictionary& dictionary,
                   IResourceFactory& factory);

/// "render_target_sampling" sets clamping and nearest filtering (the border colour is kept).
bool ParseSamplerState(SamplerStateDescription& state, std::string const& text);
/// The device sampler state of the value (empty text) or of the keyword; the invalid handle for any other
/// text, without creating anything.
SamplerStateId ParseSamplerState(SamplerStateValueDescription const& description, IResourceFactory& factory,
                                 ResourceDictionary& dictionary);
/// The cached sampler state equal to `state`, else a new one, cached when the device made it.
SamplerStateId GetSamplerState(SamplerStateDescription const& state, IResourceFactory& factory,
                               ResourceDictionary& dictionary);

} // namespace TrevSDK::Rendering::Pipeline
