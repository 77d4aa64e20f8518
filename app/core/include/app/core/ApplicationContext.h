#pragma once

#include "app/core/PartDatabase.h"

/// The main program's application context, as command handlers receive it.
class ApplicationContext
{
public:
    ApplicationContext() = default;
    ApplicationContext(ApplicationContext const&) = delete;
    ApplicationContext& operator=(ApplicationContext const&) = delete;

    PartDatabase& GetPartDatabase() { return _parts; }

private:
    PartDatabase _parts;
};
