// A whole workbook file as the import reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "TempFolder.h"
#include "Workbook.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made on the first call and kept until the process exits, so each input is written to the
    // same path instead of a new folder.
    static const test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "script.xlsx";
    test::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::readWorkbook(file);
    return 0;
}
