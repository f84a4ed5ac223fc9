#include "import/XLSXReader.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zip.h>

#include "import/ImportErrors.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

// The archive is opened through a descriptor checked to be a regular file: a folder fails, and a pipe
// named like a workbook would otherwise block the import for ever. It is handed to libzip as a stream
// rather than through zip_fdopen, whose dup() drops close-on-exec and would let a process started
// meanwhile inherit the workbook.
Archive openArchive(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw FileReadCorruptError();
    }
    struct stat info { };
    FILE* file = nullptr;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !(file = ::fdopen(fd, "rb"))) {
        ::close(fd);
        throw FileReadCorruptError();
    }
    // From here the stream owns the descriptor, and the source owns the stream once it exists.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    zip_error_fini(&error);
    if (!source) {
        std::fclose(file);
        throw FileReadCorruptError();
    }
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw FileReadCorruptError();
    }
    return Archive(archive);
}

// Readers disagree on which of two members with one name counts (libzip takes the first, others the
// last), so an archive that names a member twice holds no one workbook. Sorted rather than hashed: the
// names are the file's own and could be made to collide.
bool namesAMemberTwice(zip_t* archive)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<std::string_view> names;
    names.reserve(std::size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), 0);
        if (!name) {
            throw FileReadCorruptError();
        }
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

} // namespace

std::optional<std::string> XLSXReader::unzip(const std::filesystem::path& path, const char* entry, bool optional)
{
    const Archive archive = openArchive(path);
    if (namesAMemberTwice(archive.get())) {
        throw FileReadCorruptError();
    }

    const zip_int64_t index = zip_name_locate(archive.get(), entry, 0);
    if (index < 0) {
        if (optional) {
            return std::nullopt;
        }
        throw FileReadCorruptError();
    }

    // An encrypted member fails here at once (no password is ever asked for), as does an unknown method.
    const Member member(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!member) {
        throw FileReadCorruptError();
    }

    // The size in the archive's directory is not trusted: the limit counts the bytes as they inflate,
    // so a small archive that expands enormously is stopped at the limit. It only makes room for them,
    // which spares copying a large part as it grows.
    std::string bytes;
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
        bytes.reserve(std::size_t(std::min<zip_uint64_t>(stat.size, partLimit)));
    }
    char chunk[65536];
    for (;;) {
        const zip_int64_t count = zip_fread(member.get(), chunk, sizeof chunk);
        if (count < 0) {
            throw FileReadCorruptError(); // damaged data or a CRC mismatch, found at the end
        }
        if (count == 0) {
            return bytes;
        }
        if (bytes.size() + std::size_t(count) > partLimit) {
            throw BoothError(currentStrings().xlsxTooBig.str());
        }
        bytes.append(chunk, std::size_t(count));
    }
}

} // namespace qb
