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

namespace {

// How many bytes the UTF-8 sequence that `lead` begins claims; 0 for a byte no sequence begins with.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

} // namespace

QString QtSettingsStore::encodeKey(std::string_view key)
{
    // A key may hold a path, which is bytes: a byte that is not part of valid UTF-8 is written as "%" and its two
    // hex digits, so two keys that differ only there stay two entries. Such a byte is 0x80 or above, so its escape
    // never reads as one of "%25", "%2F" and "%5C"; valid UTF-8 comes out as it always has.
    QString encoded;
    std::size_t at = 0;
    while (at < key.size()) {
        const auto length = static_cast<std::size_t>(sequenceLength(static_cast<unsigned char>(key[at])));
        const std::string_view sequence = key.substr(at, length);
        const QString decoded = QString::fromUtf8(sequence.data(), static_cast<qsizetype>(sequence.size()));
        if (length == 0 || sequence.size() < length || decoded.toStdString() != sequence) {
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(key[at]), 2, 16, QChar(u'0')).toUpper();
            ++at;
            continue;
        }
        at += length;
        if (decoded == u"%") {
            encoded += QStringLiteral("%25");
        } else if (decoded == u"/") {
            encoded += QStringLiteral("%2F");
        } else if (decoded == u"\\") {
            encoded += QStringLiteral("%5C");
        } else {
            encoded += decoded;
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
