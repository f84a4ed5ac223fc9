#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/Trash.h"

namespace qb::platform {

namespace {

class SystemTrash final : public Trash {
public:
    void moveToTrash(const std::filesystem::path& path) override
    {
        // Without the user's data folder Qt reports success yet moves the item into the current folder; with the
        // folder in place it finds (or makes) the Trash, so make sure of it first and distrust a relative result.
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!dataFolder.isEmpty()) {
            QDir().mkpath(dataFolder);
        }
        QFile item(QString::fromStdString(path.string()));
        if (!item.moveToTrash()) {
            throw FileError(EIO, "move to the Trash", path, item.errorString().toStdString());
        }
        if (!QDir::isAbsolutePath(item.fileName())) {
            throw FileError(ENOENT, "move to the Trash", path, "the Trash folder could not be found");
        }
    }
};

} // namespace

std::shared_ptr<Trash> makeSystemTrash()
{
    return std::make_shared<SystemTrash>();
}

} // namespace qb::platform
