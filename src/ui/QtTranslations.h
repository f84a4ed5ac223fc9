#pragma once

#include <QObject>
#include <QTranslator>

#include "localization/AppLanguage.h"

namespace qb::ui {

// Qt's own texts (the choosers' labels and buttons, the standard buttons of alerts) in the interface language,
// from the translations the system keeps for Qt; they change with the language like the program's own texts.
// English needs none. While it lives it keeps one translator installed in the application.
class QtTranslations final : public QObject {
    Q_OBJECT

public:
    explicit QtTranslations(QObject* parent = nullptr);
    ~QtTranslations() override;

private:
    void follow(AppLanguage language);

    QTranslator translator_;
    bool installed_ = false;
};

} // namespace qb::ui
