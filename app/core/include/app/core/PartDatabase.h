#pragma once

#include "app/core/Part.h"
#include "app/framework/ObservableCollection.h"

#include <cstdint>
#include <memory>
#include <vector>

/// All parts of the project, in row order.
class PartDatabase : public ObservableCollection<Part>
{
public:
    /// Gives `part` the next id (counting from 1) and adds it.
    void AddPart(std::shared_ptr<Part> const& part);
    /// A copy of the parts in row order.
    std::vector<std::shared_ptr<Part>> GetAllParts() const { return GetItems(); }

private:
    std::uint64_t _lastId = 0;
};
