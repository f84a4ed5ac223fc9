#pragma once

#include <QObject>

#include "localization/AppLanguage.h"

namespace qb {

// The one observable holder of the interface language for the views, and the one writer of the language setting.
// Made on first use with the language then in force; changed afterwards only by the user's choice in the settings
// picker, on the main thread.
class InterfaceLanguage final : public QObject {
    Q_OBJECT

public:
    static InterfaceLanguage& shared();

    AppLanguage language() const { return language_; }
    // Saves the choice in the settings, stores the value, then announces it (on every assignment, also when the
    // value is unchanged).
    void setLanguage(AppLanguage language);

    const Strings& s() const { return language_.strings(); }

signals:
    void languageChanged(qb::AppLanguage::Value language);

private:
    explicit InterfaceLanguage(AppLanguage language);
    Q_DISABLE_COPY_MOVE(InterfaceLanguage)

    AppLanguage language_;
};

} // namespace qb
