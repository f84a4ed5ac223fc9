/*
 * Answers with one of four static tables, so the returned reference outlives the call. English
 * also serves a value that matches no case, which means that a caller gets a table for whatever it
 * passes.
 */
#include "ui/AccessibleTexts.h"

namespace qb::ui {

const AccessibleTexts& AccessibleTexts::of(AppLanguage language)
{
    static const AccessibleTexts en {"Takes: %1", "Script blocks", "Clear search"};
    static const AccessibleTexts es {"Tomas: %1", "Bloques del guion", "Borrar la búsqueda"};
    static const AccessibleTexts fr {"Prises : %1", "Blocs du script", "Effacer la recherche"};
    static const AccessibleTexts ru {"Дубли: %1", "Блоки сценария", "Очистить поиск"};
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
