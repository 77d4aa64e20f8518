#pragma once
// The errors the Concept Laser processing throws for a faulty model.

#include <cstdint>
#include <stdexcept>
#include <string>

// A model that the Concept Laser processing cannot take, with the model's index (-1: unknown).
class ErrorInModelException : public std::runtime_error
{
public:
    ErrorInModelException() : ErrorInModelException("ErrorInModelException", -1) {}
    ErrorInModelException(std::string const& text, std::int64_t modelIndex)
        : std::runtime_error(text), m_modelIndex(modelIndex)
    {
    }
    std::int64_t GetModelIndex() const { return m_modelIndex; }
    // A further description; stays empty.
    std::string const& GetText() const { return m_text; }

private:
    std::int64_t m_modelIndex;
    std::string m_text;
};

// A part whose border holds an open contour.
class OpenContoursInPartException : public ErrorInModelException
{
public:
    explicit OpenContoursInPartException(std::int64_t modelIndex)
        : ErrorInModelException("OpenContoursInPartException", modelIndex)
    {
    }
};
