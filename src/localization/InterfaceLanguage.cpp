#include "localization/InterfaceLanguage.h"

#include <QCoreApplication>

namespace qb {

InterfaceLanguage::InterfaceLanguage(AppLanguage language)
    : language_(language)
{
    // Views on the main thread observe it, whichever thread happened to use it first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
    }
}

InterfaceLanguage& InterfaceLanguage::shared()
{
    static InterfaceLanguage* instance = new InterfaceLanguage(AppLanguage::current());
    return *instance;
}

void InterfaceLanguage::setLanguage(AppLanguage language)
{
    AppLanguage::setCurrent(language);
    language_ = language;
    emit languageChanged(language);
}

} // namespace qb
