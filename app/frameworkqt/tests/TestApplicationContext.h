#pragma once

#include "app/core/IApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/frameworkqt/IPropertySet.h"

#include <string>
#include <vector>

/// What the test program's application context saw; reset by each test.
struct TestContextRecord
{
    std::string folder;
    std::vector<std::string> commands;
    int drains = 0;
    int closed = 0;
    int destroyed = 0;
};

TestContextRecord& TheTestContextRecord();
