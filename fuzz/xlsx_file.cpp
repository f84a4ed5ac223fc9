// A whole workbook file as the import reads it. Only the reader's own errors may come out of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "import/ImportErrors.h"
#include "import/XLSXReader.h"
#include "model/BoothError.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "script.xlsx";
    fuzz::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        XLSXReader::read(file);
    } catch (const BoothError&) {
    } catch (const FileReadCorruptError&) {
    } catch (const XmlParseError&) {
    }
    return 0;
}
