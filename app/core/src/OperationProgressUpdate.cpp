#include "app/core/IOperation.h"

OperationProgressUpdate::OperationProgressUpdate(float value, std::string const& message, bool complete,
                                                 std::string const& error)
    : _valueChanged(true), _messageChanged(true), _completeChanged(true), _errorChanged(true),
      _estimatedChanged(complete), _remainingChanged(complete), _filamentChanged(complete), _value(value),
      _message(message), _complete(complete), _error(error)
{
}

OperationProgressUpdate::OperationProgressUpdate(float value, std::string const& message, bool complete,
                                                 float estimated, float remaining, float filament)
    : _valueChanged(true), _messageChanged(true), _completeChanged(true), _errorChanged(true),
      _estimatedChanged(true), _remainingChanged(true), _filamentChanged(true), _value(value), _message(message),
      _complete(complete), _estimated(estimated), _remaining(remaining), _filament(filament)
{
}

OperationProgressUpdate::OperationProgressUpdate(float value, std::string const& message, bool complete)
    : _valueChanged(true), _messageChanged(true), _completeChanged(true), _estimatedChanged(complete),
      _remainingChanged(complete), _filamentChanged(complete), _value(value), _message(message), _complete(complete)
{
}

OperationProgressUpdate::OperationProgressUpdate(float value, bool complete)
    : _valueChanged(true), _completeChanged(true), _estimatedChanged(complete), _remainingChanged(complete),
      _filamentChanged(complete), _value(value), _complete(complete)
{
}

OperationProgressUpdate::OperationProgressUpdate(std::string const& message, bool complete)
    : _messageChanged(true), _completeChanged(true), _estimatedChanged(complete), _remainingChanged(complete),
      _filamentChanged(complete), _message(message), _complete(complete)
{
}

OperationProgressUpdate::OperationProgressUpdate(bool complete) : _completeChanged(true), _complete(complete) {}

bool OperationProgressUpdate::HasAnyChange() const
{
    return _valueChanged || _messageChanged || _completeChanged || _errorChanged || _estimatedChanged ||
           _remainingChanged || _filamentChanged;
}
