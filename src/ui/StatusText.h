/*
 * Declares how a block's status is shown: its title, its named colour, and that name's QColor in
 * the theme.
 */
#pragma once

#include <QColor>
#include <QString>

#include <string>
#include <vector>

#include "controller/BlockStatus.h"
#include "localization/Strings.h"
#include "model/VoiceStatusWords.h"

namespace qb::ui {

QString statusTitle(const BlockStatus& status, const Strings& s);
StatusColour statusColour(const BlockStatus& status);
QColor colourOf(StatusColour colour);

} // namespace qb::ui
