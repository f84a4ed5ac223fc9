#include "platform/QtSettingsStore.h"

#include <cstdint>

#include <unicode/utf8.h>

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
    // A key may hold a path, which is bytes: a byte that is not part of valid UTF-8 is written as "%" and its two
    // hex digits, so two keys that differ only there stay two entries. Such a byte is 0x80 or above, so its escape
    // never reads as one of "%25", "%2F" and "%5C"; valid UTF-8 comes out as it always has.
    QString encoded;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
    std::size_t at = 0;
    while (at < key.size()) {
        const std::size_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, key.size(), c);
        if (c < 0) {
            encoded += QStringLiteral("%%1").arg(bytes[start], 2, 16, QChar(u'0')).toUpper();
            at = start + 1;
        } else if (c == '%') {
            encoded += QStringLiteral("%25");
        } else if (c == '/') {
            encoded += QStringLiteral("%2F");
        } else if (c == '\\') {
            encoded += QStringLiteral("%5C");
        } else {
            encoded += QString::fromUtf8(key.data() + start, static_cast<qsizetype>(at - start));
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
