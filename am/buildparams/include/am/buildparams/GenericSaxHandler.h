#pragma once
// The table-driven element handler from which every parameter-set handler is built.

#include "am/buildparams/SingleItemHandlers.h"

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>
#include <vector>

namespace GenericBuildParameters
{

/// An element handler over a table of item handlers, one per child element. A derived class registers
/// its items in its constructor, in the order in which the elements are written.
///
/// Reading (HandleTag) offers an element to every item of that exact name in registration order; the
/// first one that reads it takes it. An element no item takes goes to _OnUnhandledTag (false by
/// default, so the reader skips it with its children). Writing (Write) writes every item's element in
/// registration order, an empty element where an item writes nothing, and reports true.
class GenericSaxHandler : public ISAXPersistHelper
{
public:
    GenericSaxHandler() = default;
    ~GenericSaxHandler() override;
    GenericSaxHandler(GenericSaxHandler const&) = delete;
    GenericSaxHandler& operator=(GenericSaxHandler const&) = delete;

    /// Appends `item` to the table and takes ownership. Element names are not checked for duplicates.
    void PushHandler(ISingleItemHandler* item);

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    /// A child element that no item took; the default refuses it.
    virtual bool _OnUnhandledTag(std::string const& tag, MSAXReader& reader);
    /// Destroys every item; the table is empty afterwards.
    void _Clear();

private:
    std::vector<std::unique_ptr<ISingleItemHandler>> m_items;
};

} // namespace GenericBuildParameters
