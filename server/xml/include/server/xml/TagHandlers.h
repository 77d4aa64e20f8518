#pragma once

#include "server/xml/ITagHandler.h"

#include <functional>
#include <string>

/// A handler that calls a function of the parser and the element name.
class TagHandlerLambda : public ITagHandler
{
public:
    using Function = std::function<bool(IParser&, std::string const&)>;
    explicit TagHandlerLambda(Function function) : _function(std::move(function)) {}
    bool HandleTag(IParser& parser, std::string const& name) override { return _function(parser, name); }

private:
    Function _function;
};

/// A handler that calls a function with the data first; the data must outlive the handler.
template <class T> class TagHandlerLambdaData : public ITagHandler
{
public:
    using Function = std::function<bool(T&, IParser&, std::string const&)>;
    TagHandlerLambdaData(T& data, Function function) : _data(data), _function(std::move(function)) {}
    bool HandleTag(IParser& parser, std::string const& name) override { return _function(_data, parser, name); }

protected:
    T& _data;

private:
    Function _function;
};

/// Like TagHandlerLambdaData, and calls the done function with the data when it is
/// destroyed: when the element it was pushed for ends, after all its descendants.
template <class T> class TagHandlerLambdaDataDone : public TagHandlerLambdaData<T>
{
public:
    using Done = std::function<void(T&)>;
    TagHandlerLambdaDataDone(T& data, typename TagHandlerLambdaData<T>::Function function, Done done)
        : TagHandlerLambdaData<T>(data, std::move(function)), _done(std::move(done))
    {
    }
    ~TagHandlerLambdaDataDone() override { _done(this->_data); }

private:
    Done _done;
};
