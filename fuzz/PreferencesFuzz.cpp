// Reads the input as a preferences file into a tree of the program's sections and value types: strings,
// colours, flags, integers and reals in chapters and sub-chapters, as the preferences are laid out.
#include "FuzzSupport.h"
#include "app/core/PreferenceElement.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds the section tree that Load fills: the maps in root and the chapters hold plain pointers,
// while the two vectors own the objects behind them, so a Tree must outlive every use of its root.
struct Tree
{
    Tree()
    {
        CPreferenceChapter& general = Chapter(root, "general");
        CPreferenceChapter& printer = Chapter(general, "printer");
        Value<std::string>(printer, "selected_printer", "");
        Value<TrevSDK::Common::Color>(printer, "filament_color_0", TrevSDK::Common::Color(0.5f, 0.5f, 1, 1));
        Value<int>(printer, "temperature_0", 200);
        CPreferenceChapter& network = Chapter(general, "network");
        Value<bool>(network, "proxy_enabled", false);
        Value<std::string>(network, "proxy_password", "");
        CPreferenceChapter& operations = Chapter(general, "operations");
        CPreferenceChapter& autoplacement = Chapter(operations, "autoplacement");
        Value<double>(autoplacement, "m_part_distance", 5.0);
        Value<bool>(autoplacement, "m_center", true);
    }

    // The returned reference stays valid while later chapters are added, because a growing vector
    // moves the unique_ptrs and not the chapters; the constructor relies on this when it goes back
    // to general after filling printer.
    CPreferenceChapter& Chapter(CPreferenceChapter& parent, char const* name)
    {
        chapters.push_back(std::make_unique<CPreferenceChapter>(name));
        parent.m_chapters[name] = chapters.back().get();
        return *chapters.back();
    }
    // Callers spell out T, since a literal such as "" would otherwise deduce char const* instead
    // of std::string.
    template <class T> void Value(CPreferenceChapter& parent, char const* name, T value)
    {
        auto element = std::make_unique<CPreferenceElementSimple<T>>(name, value);
        // Registered before the move below, which leaves element null.
        parent.m_elements[name] = element.get();
        elements.push_back(std::move(element));
    }

    CPreferenceRoot root{"root"};
    std::vector<std::unique_ptr<CPreferenceChapter>> chapters;
    std::vector<std::unique_ptr<CPreferenceElement>> elements;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzScratch const scratch;
    std::string const path = scratch.WriteInput(data, size, "preferences.xml");
    // Built anew for each input, so values loaded from one input cannot reach the next.
    Tree tree;
    // The outcome is not checked: Dump and Save also run on whatever a refused file leaves in the
    // tree.
    tree.root.Load(path.c_str());
    int depth = 0;
    tree.root.Dump(depth);
    tree.root.Save(scratch.Path("saved.xml").c_str());
    return 0;
}
