#pragma once
// A part database and an operation database with a worker, whose UI thread is the test's own thread.

#include "CoreTestDoubles.h"

#include "app/core/OperationDatabase.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OperationsTest
{

/// One progress event of one operation.
struct Progress
{
    std::string operation;
    float value;
    std::string message;
    bool complete;
};

struct OperationsFixture : ::testing::Test
{
    CoreTest::TestQueue queue;
    CoreTest::TestLogger logger;
    PartDatabase parts;
    OperationDatabase operations{queue, logger};
    std::vector<Progress> progress;

    OperationsFixture()
    {
        operations.Event_ItemsAdded().AddHandler([this](ObservableCollection<IOperation>::ItemList const& added) {
            for (IOperation& operation : added)
            {
                std::string const name = operation.GetName();
                operation.AddProgressHandler([this, name](OperationID, OperationProgressUpdate const& u) {
                    progress.push_back({name, u.HasProgressValueChanged() ? u.GetProgressValue() : -1.0f,
                                        u.GetProgressMessage(), u.IsProgressComplete()});
                });
            }
        });
    }

    /// Runs the UI side until every stored operation completed and nothing more came for 50 ms (60 s at
    /// most): the worker marks an operation complete just before it posts its completion.
    void RunAll()
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            queue.Drain();
            if (AllComplete())
            {
                std::size_t const count = operations.GetItems().size();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                queue.Drain();
                if (AllComplete() && operations.GetItems().size() == count && queue.Pending() == 0)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "operations did not finish";
    }

    bool AllComplete() const
    {
        for (auto const& operation : operations.GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }

    std::vector<std::string> OperationNames() const
    {
        std::vector<std::string> names;
        for (auto const& operation : operations.GetItems())
            names.push_back(operation->GetName());
        return names;
    }

    bool Logged(std::string const& line)
    {
        for (auto const& l : logger.Lines())
            if (l.find(line) != std::string::npos)
                return true;
        return false;
    }
};

inline std::string Fixture(std::string const& name) { return std::string(TREV_TESTDATA_DIR) + "/stl/" + name; }

/// Copies a binary STL file with its first `count` facets turned round (two corners swapped): a patch of
/// wrongly oriented triangles.
inline void WriteWithFlippedFacets(std::string const& source, std::string const& target, std::size_t count)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t f = 0; f < count && 84 + 50 * (f + 1) <= bytes.size(); ++f)
    {
        char* facet = bytes.data() + 84 + 50 * f;
        std::swap_ranges(facet + 24, facet + 36, facet + 36);
    }
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace OperationsTest
