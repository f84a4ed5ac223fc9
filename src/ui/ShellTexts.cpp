/*
 * Keeps the window's extra texts for each interface language in static tables, so the reference
 * handed out stays valid while the program runs. The strings are matched to the members of
 * ShellTexts by order alone, and English also answers for a value outside the switch.
 */
#include "ui/ShellTexts.h"

namespace qb::ui {

const ShellTexts& ShellTexts::of(AppLanguage language)
{
    static const ShellTexts en {"Settings…", "Quit", "Settings", "Takes: %1", "Script blocks", "Clear search"};
    static const ShellTexts es {"Ajustes…", "Salir", "Ajustes", "Tomas: %1", "Bloques del guion", "Borrar la búsqueda"};
    static const ShellTexts fr {
        "Réglages…", "Quitter", "Réglages", "Prises : %1", "Blocs du script", "Effacer la recherche"};
    static const ShellTexts ru {
        "Настройки…", "Завершить", "Настройки", "Дубли: %1", "Блоки сценария", "Очистить поиск"};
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
