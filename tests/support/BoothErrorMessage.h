#pragma once

#include <string>
#include <utility>

#include "model/BoothError.h"

namespace qb::test {

// The message of the BoothError `action` raises, "(no BoothError)" when it raises none; other errors pass.
template <typename Action> std::string boothError(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const BoothError& error) {
        return error.message();
    }
    return "(no BoothError)";
}

} // namespace qb::test
