#pragma once

#include "server/xml/ITagHandler.h"
#include "server/xml/TagHandlers.h"

#include <functional>
#include <memory>
#include <string>

/// The parser as a tag handler sees it while it handles an element.
class IParser
{
public:
    using AttributeHandler = std::function<bool(std::string const&, std::string const&, std::string const&)>;

    virtual ~IParser() = default;

    /// Installs `handler` (taken over; the pointer is emptied) for the children
    /// of the element being handled, and their descendants unless they push
    /// another. An empty pointer lets the descendants pass without calls. It is
    /// destroyed when that element ends. Only valid inside HandleTag.
    virtual void PushTagHandler(std::unique_ptr<ITagHandler>& handler) = 0;
    /// The first blank-separated word of the element's text as a number; false
    /// (value unchanged) when the text is empty.
    virtual bool ReadValue(double& value) = 0;
    /// The element's text: all of it for an element without children (blanks
    /// included), empty for an element with children.
    virtual void ReadValue(std::string& value) = 0;
    /// Whether the element has the attribute with a non-empty value.
    virtual bool HasAttribute(std::string const& name) = 0;
    /// The attribute's value, empty when absent.
    virtual void ReadAttribute(std::string const& name, std::string& value) = 0;
    /// The one attribute handler of the parser: after an element's HandleTag
    /// answered true it gets (element, attribute, value) for each attribute in
    /// ascending byte order of the names. Stays until replaced.
    virtual void SetAttributeHandler(AttributeHandler handler) = 0;

    /// Pushes a TagHandlerLambda over `function`.
    template <class F> void PushTagHandlerLambda(F function)
    {
        std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambda>(std::move(function));
        PushTagHandler(handler);
    }

    /// Pushes a handler calling `function(data, parser, name)`; `data` must
    /// outlive the element.
    template <class T, class F> void PushTagHandlerLambdaData(T& data, F function)
    {
        std::unique_ptr<ITagHandler> handler = std::make_unique<TagHandlerLambdaData<T>>(data, std::move(function));
        PushTagHandler(handler);
    }

    /// Like PushTagHandlerLambdaData; `done(data)` runs when the element ends.
    template <class T, class F, class D> void PushTagHandlerLambdaDataDone(T& data, F function, D done)
    {
        std::unique_ptr<ITagHandler> handler =
            std::make_unique<TagHandlerLambdaDataDone<T>>(data, std::move(function), std::move(done));
        PushTagHandler(handler);
    }
};
