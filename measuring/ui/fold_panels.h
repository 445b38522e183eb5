#pragma once
// Panels that fold away: a button whose Tag holds its panel's state (1 shown, 0 hidden)
// flips the panel, the Tag and its caption.

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

namespace rondavo {

class TFoldButton : public QObject {
    Q_OBJECT
public:
    TFoldButton(QPushButton* button, QWidget* panel, QString shownCaption, QString hiddenCaption,
                bool shown, QObject* parent = nullptr);

    void Click();
    bool Shown() const;

private:
    void Show(bool shown);

    QPushButton* button_;
    QWidget* panel_;
    QString shownCaption_;
    QString hiddenCaption_;
};

// The four fold buttons of the main window: Button18/Panel34, Button6/Panel33,
// Button2/Panel30, Button4/Panel4.
void CreateFoldButtons(QWidget* form, QObject* owner);

}  // namespace rondavo
