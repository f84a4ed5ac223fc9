#pragma once

#include <algorithm>
#include <cstdint>

#include "model/Models.h"

namespace qb::scriptTemplate {

// Where a script workbook keeps what the import reads: headers in row 1 (D1 and E1 must exist), a block per
// row from row 2, its fields in the columns `blockFields` gives them.
constexpr std::int64_t headerRow = 1;
constexpr std::int64_t firstDataRow = 2;
constexpr std::int64_t columnA = 1, columnD = 4, columnE = 5, columnH = 8;

constexpr bool readsColumn(std::int64_t column)
{
    return column > 0
        && std::ranges::any_of(blockFields, [&](const BlockField& field) { return field.column == column; });
}

// Columns whose empty cell reads as no cell at all: a field that is always present (an empty number falls
// back to the row's, and an empty Russian or English text is no text).
constexpr bool emptyReadsAsAbsent(std::int64_t column)
{
    return column > 0 && std::ranges::any_of(blockFields, [&](const BlockField& field) {
        return field.column == column && field.text != nullptr;
    });
}

} // namespace qb::scriptTemplate
