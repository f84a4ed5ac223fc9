#include "platform/QtSettingsStore.h"

#include "platform/ProgramName.h"

namespace qb::platform {

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope,
        QString::fromUtf8(organisationName.data(), qsizetype(organisationName.size())),
        QString::fromUtf8(programName.data(), qsizetype(programName.size())))
{
}

QtSettingsStore::QtSettingsStore(const QString& path)
    : settings_(path, QSettings::IniFormat)
{
}

QString QtSettingsStore::encodeKey(std::string_view key)
{
    QString encoded;
    for (QChar c : QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))) {
        if (c == u'%') {
            encoded += QStringLiteral("%25");
        } else if (c == u'/') {
            encoded += QStringLiteral("%2F");
        } else if (c == u'\\') {
            encoded += QStringLiteral("%5C");
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::optional<SettingValue> QtSettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const QVariant stored = settings_.value(encodeKey(key));
    switch (stored.typeId()) {
    case QMetaType::QString:
        return SettingValue(stored.toString().toStdString());
    case QMetaType::QByteArray:
        return SettingValue(stored.toByteArray().toStdString());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return SettingValue(stored.toLongLong());
    default:
        return std::nullopt;
    }
}

void QtSettingsStore::setValue(std::string_view key, const SettingValue& value)
{
    std::lock_guard lock(mutex_);
    if (const auto* text = std::get_if<std::string>(&value)) {
        // A path is bytes and need not be UTF-8: what text cannot hold whole is kept as bytes, while UTF-8 stays
        // text, as settings files have always held it.
        const QString asText = QString::fromStdString(*text);
        if (asText.toStdString() == *text) {
            settings_.setValue(encodeKey(key), asText);
        } else {
            settings_.setValue(encodeKey(key), QByteArray::fromStdString(*text));
        }
    } else {
        settings_.setValue(encodeKey(key), std::get<long long>(value));
    }
    settings_.sync();
}

void QtSettingsStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    settings_.remove(encodeKey(key));
    settings_.sync();
}

} // namespace qb::platform
