#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "JsonValueTree.h"
#include "model/Json.h"

namespace qb::fuzz {

// What a reader gave: the records written back as text, or its error's message.
using Outcome = std::variant<std::string, std::string>;

template <typename Read, typename Write> Outcome outcome(Read read, Write write)
{
    try {
        return Outcome(std::in_place_index<0>, write(read()));
    } catch (const JsonDecodeError& error) {
        return Outcome(std::in_place_index<1>, error.what());
    }
}

// The program's reader of a project file must give what the value tree gives: the same records or the same error.
// A text that is read is written back the same way by the program's writer and the value tree's.
template <typename Read, typename Decode, typename Write, typename Encode>
void compareReaders(std::string_view bytes, Read read, Decode decode, Write write, Encode encode)
{
    const Outcome direct = outcome([&] { return read(bytes); }, write);
    const Outcome tree = outcome([&] { return decode(json::tree::parse(bytes)); },
        [&](const auto& records) { return json::tree::write(encode(records)); });
    if (direct != tree) {
        std::abort();
    }
}

} // namespace qb::fuzz
