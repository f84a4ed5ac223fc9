#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace qb::ui {

// One line of plain text cut with an ellipsis at the width it is given, so a long name or message never
// widens the window; the whole text is its hover help.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor colour_;
};

// The small filled circle of the bottom bar: red while recording, green otherwise.
class RecordingDot final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingDot(QWidget* parent = nullptr);
    void setRecording(bool recording);
    bool recording() const { return recording_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool recording_ = false;
};

// A push button filled with the accent colour.
void makeProminent(QPushButton& button);
// A button's title and icon from a text of the program's tables and a symbol name.
void setButton(QPushButton& button, const QString& title, const QString& symbol, const QColor& iconColour = {});

} // namespace qb::ui
