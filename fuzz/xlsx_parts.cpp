// The two XML parts of a workbook: the worksheet, then after the first NUL the shared strings (no such member
// without one), stored uncompressed in a ZIP archive and read as the import reads a workbook.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <zip.h>

#include "FuzzSupport.h"
#include "TempFolder.h"
#include "Workbook.h"

using namespace qb;

namespace {

void add(zip_t* archive, const char* name, std::string_view bytes)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
        std::abort();
    }
}

void writeWorkbook(const std::filesystem::path& file, std::string_view sheet, const std::string_view* sharedStrings)
{
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::abort();
    }
    add(archive, "xl/worksheets/sheet1.xml", sheet);
    if (sharedStrings) {
        add(archive, "xl/sharedStrings.xml", *sharedStrings);
    }
    if (zip_close(archive) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "script.xlsx";
    const auto parts = fuzz::fields(data, size, 2);
    writeWorkbook(file, parts[0], parts.size() > 1 ? &parts[1] : nullptr);
    fuzz::readWorkbook(file);
    return 0;
}
