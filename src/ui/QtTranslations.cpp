/*
 * Keeps the translator for Qt's own texts in step with the interface language. The constructor
 * subscribes to language changes and then applies the current language, and the destructor removes
 * the translator if it is still installed.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "localization/InterfaceLanguage.h"
#include "ui/QtText.h"

namespace qb::ui {

QtTranslations::QtTranslations(QObject* parent)
    : QObject(parent)
{
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this,
        [this](AppLanguage::Value language) { follow(AppLanguage(language)); });
    follow(InterfaceLanguage::shared().language());
}

QtTranslations::~QtTranslations()
{
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
    }
}

void QtTranslations::follow(AppLanguage language)
{
    // Removed before load replaces the translator's contents. The flag is cleared as well, so when
    // loading fails nothing is installed and Qt's texts stay untranslated.
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
    }
    if (language == AppLanguage::en) {
        return;
    }
    // "qtbase" covers the widgets' dialogs and the platform's standard buttons.
    if (translator_.load(QLocale(qs(language.rawValue())), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed_ = QCoreApplication::installTranslator(&translator_);
    }
}

} // namespace qb::ui
