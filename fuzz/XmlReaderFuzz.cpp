// Parses the input as a structured file (plain XML, or a zip or database container when its first bytes
// say so) with a handler that wants every element and reads each value and attribute as a number, a flag
// and text.
#include "FuzzSupport.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"

#include <map>
#include <string>

namespace
{

class EveryElement : public ISAXPersist
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        double number = 0;
        long integer = 0;
        bool flag = false;
        std::string text;
        reader.ReadValue(number);
        reader.ReadValue(integer);
        reader.ReadValue(flag);
        reader.ReadValue(text);
        for (auto const& [name, value] : reader.GetCurrentAttributes())
        {
            reader.ReadAttribute(number, name);
            reader.ReadAttribute(integer, name);
            seen += value.size();
        }
        seen += tag.size() + text.size() + static_cast<std::size_t>(reader.GetNumParentTags());
        reader.GetParentTag(0);
        reader.PushTagHandler(this);
        return true;
    }

    std::size_t seen = 0;
};

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.xml");
    EveryElement root;
    TrevSAX::SAXReader reader(nullptr);
    try
    {
        reader.Parse(path.c_str(), &root);
    }
    catch (...)
    {
        // Refusals of damaged input are expected; crashes, leaks and undefined behaviour are not.
    }
    return 0;
}
