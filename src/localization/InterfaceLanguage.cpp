#include "localization/InterfaceLanguage.h"

namespace qb {

InterfaceLanguage::InterfaceLanguage(AppLanguage language)
    : language_(language)
{
}

InterfaceLanguage& InterfaceLanguage::shared()
{
    static InterfaceLanguage* instance = new InterfaceLanguage(AppLanguage::current());
    return *instance;
}

void InterfaceLanguage::setLanguage(AppLanguage language)
{
    language_ = language;
    emit languageChanged(language);
}

} // namespace qb
