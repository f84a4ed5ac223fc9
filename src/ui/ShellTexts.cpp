#include "ui/ShellTexts.h"

namespace qb::ui {

const ShellTexts& ShellTexts::of(AppLanguage language)
{
    static const ShellTexts en {"Settings…", "Quit", "Settings"};
    static const ShellTexts es {"Ajustes…", "Salir", "Ajustes"};
    static const ShellTexts fr {"Réglages…", "Quitter", "Réglages"};
    static const ShellTexts ru {"Настройки…", "Завершить", "Настройки"};
    switch (language) {
    case AppLanguage::es:
        return es;
    case AppLanguage::fr:
        return fr;
    case AppLanguage::ru:
        return ru;
    case AppLanguage::en:
        break;
    }
    return en;
}

} // namespace qb::ui
