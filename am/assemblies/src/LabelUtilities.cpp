/*
 * Turns a label's template text into a mesh. The text is split at double percent signs, the tags
 * are replaced by property values or parts of today's date, and the result goes to an installed
 * text creator together with an adjusted copy of the label. The creator is shared by the whole
 * process behind a mutex, and SetTextCreator must have installed one before CreateStl can succeed.
 */
#include "am/assemblies/LabelUtilities.h"

#include "am/assemblies/Labels.h"
#include "am/common/properties/PersistentProperties.h"
#include "common/shared/MInternalUnits.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <utility>

namespace TrevAM::LabelUtilities
{

namespace
{

struct CreatorSlot
{
    std::mutex lock;
    std::shared_ptr<ITextToStlOperator> creator;
};

// A local static is built on first use, so a creator can be installed even while other static
// objects are still being initialised.
CreatorSlot& GetTextCreator()
{
    static CreatorSlot slot;
    return slot;
}

// Hands out a copy of the shared pointer. The caller's copy keeps the creator alive if another
// thread replaces it, and the mutex isn't held while the creator works.
std::shared_ptr<ITextToStlOperator> InstalledCreator()
{
    CreatorSlot& slot = GetTextCreator();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.creator;
}

// Pads on the left and never shortens: 7 at width 2 gives "07", 123 at width 2 stays "123".
std::string Padded(long value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// The value of a date tag for today's local date; false for any other name.
bool DateTag(std::string const& name, std::string& value)
{
    if (name != "YYYY" && name != "YY" && name != "MM" && name != "DD")
        return false;
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so a tm_year of 125 gives "2025" and "25", and a
    // tm_mon of 0 gives "01".
    std::string const year = Padded(local.tm_year + 1900L, 4);
    if (name == "YYYY")
        value = year;
    else if (name == "YY")
        value = year.substr(year.size() - 2);
    else if (name == "MM")
        value = Padded(local.tm_mon + 1L, 2);
    else
        value = Padded(local.tm_mday, 2);
    return true;
}

} // namespace

// 0.1 mm in internal units, the distance by which CreateStl moves a bound that lies exactly at
// zero.
std::int64_t const m_safety_margin = static_cast<std::int64_t>(
    std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.1));

void SetTextCreator(std::shared_ptr<ITextToStlOperator> creator)
{
    // Declared before the guard and so destroyed after it: the old creator's destructor runs with
    // the mutex released and may itself call back into this module without a deadlock.
    std::shared_ptr<ITextToStlOperator> previous;
    CreatorSlot& slot = GetTextCreator();
    std::lock_guard<std::mutex> guard(slot.lock);
    previous = std::exchange(slot.creator, std::move(creator));
}

// Tokens at even positions are plain text and those at odd positions are tag names: "a%%YY%%b"
// gives "a", "YY", "b". Text that begins with a tag gets an empty first token, which keeps this
// rule intact.
void TokenizeTags(std::vector<std::string>& tokens, std::string const& text)
{
    tokens.resize(1);
    bool held = false;
    for (char c : text)
    {
        // A percent sign is held back until the next character shows whether it is half of a
        // separator. A single one is put back, so "5% x" passes unchanged.
        if (held)
        {
            held = false;
            if (c == '%')
            {
                tokens.emplace_back();
                continue;
            }
            tokens.back() += '%';
        }
        if (c == '%')
            held = true;
        else
            tokens.back() += c;
    }
    if (held)
        tokens.back() += '%';
}

// Returns false if some tag stayed unknown, but result still holds the complete text, with that
// tag either dropped or put back between its percent signs.
bool ReplaceTags(std::string const& text, PersistentProperties const& properties, std::string& result,
                 bool keepUnknownTags)
{
    std::vector<std::string> tokens;
    TokenizeTags(tokens, text);
    result.clear();
    bool resolved = true;
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        std::string const& token = tokens[i];
        if (i % 2 == 0)
        {
            result += token;
            continue;
        }
        std::string value;
        // Properties are asked first, so a property named "YYYY" takes precedence over the date.
        if (std::string const* property = properties.GetProperty<std::string>(token))
            result += *property;
        else if (DateTag(token, value))
            result += value;
        else
        {
            resolved = false;
            if (keepUnknownTags)
                result += "%%" + token + "%%";
        }
    }
    return resolved;
}

bool CreateStl(Label const& label, PersistentProperties const* properties, MStlBase& mesh,
               bool keepUnknownTags, std::string* resolvedText)
{
    PersistentProperties const none;
    std::string text;
    // The return value is not used: an unknown tag doesn't stop the mesh from being made.
    ReplaceTags(label.GetParameters().m_template, properties != nullptr ? *properties : none, text,
                keepUnknownTags);

    // The bounds are adjusted on a temporary label, so the caller's label keeps its own values.
    Label temporary(label.GetComponent(), label.GetTexture());
    LabelParameters& parameters = temporary.GetParametersUpdate();
    parameters = label.GetParameters();
    // Moves a bound of zero slightly across the surface: a raised label from 0 to 0.5 mm is built
    // from -0.1 to 0.5 mm. Other bounds, and solid labels, stay as they are.
    if (parameters.m_mode3D == LabelParameters::Engraved && parameters.m_z2 == 0)
        parameters.m_z2 = m_safety_margin;
    else if (parameters.m_mode3D == LabelParameters::Raised && parameters.m_z1 == 0)
        parameters.m_z1 = -m_safety_margin;

    std::shared_ptr<ITextToStlOperator> const creator = InstalledCreator();
    // Without a creator, neither mesh nor resolvedText is touched.
    if (!creator)
        return false;
    creator->Operate(text, temporary, mesh);
    if (resolvedText != nullptr)
        *resolvedText = text;
    return true;
}

} // namespace TrevAM::LabelUtilities
