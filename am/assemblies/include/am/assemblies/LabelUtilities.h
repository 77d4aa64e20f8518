#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MStlBase;
class PersistentProperties;

namespace TrevAM
{

class Label;

/// The tag language of label texts and the building of label meshes through a host-installed operator.
namespace LabelUtilities
{

/// What a host installs to turn a label's resolved text into triangles.
class ITextToStlOperator
{
public:
    virtual ~ITextToStlOperator() = default;
    /// Puts the label's geometry for `text` into `mesh`; the result is not used.
    virtual bool Operate(std::string const& text, Label const& label, MStlBase& mesh) = 0;
};

/// 0.1 mm in internal units, fixed when the library loads: a zero relief bound is pushed off the surface
/// by this much.
extern std::int64_t const m_safety_margin;

/// Installs the operator (an empty pointer uninstalls). Locked: it may be replaced while labels are built
/// (a build in progress keeps the operator it took).
void SetTextCreator(std::shared_ptr<ITextToStlOperator> creator);

/// Splits `text` into tokens that alternate between literal text (even positions) and tag names (odd
/// positions); "%%" delimits a tag, a lone '%' is text. `tokens` is first cut or grown to one element.
void TokenizeTags(std::vector<std::string>& tokens, std::string const& text);

/// Replaces each tag by the value of a non-deleted string property of that name, else the date tags
/// "YYYY", "YY", "MM", "DD" (today, local calendar), else nothing or, with keepUnknownTags, the tag with
/// its delimiters. True when every tag was resolved.
bool ReplaceTags(std::string const& text, PersistentProperties const& properties, std::string& result,
                 bool keepUnknownTags);

/// Builds the label into `mesh` through the installed operator, with the template resolved against
/// `properties` (may be null). False, nothing changed, when no operator is installed; otherwise the
/// resolved text goes to `resolvedText` (may be null) and true is returned.
bool CreateStl(Label const& label, PersistentProperties const* properties, MStlBase& mesh,
               bool keepUnknownTags, std::string* resolvedText = nullptr);

} // namespace LabelUtilities

} // namespace TrevAM
