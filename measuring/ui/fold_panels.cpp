/*
 * Makes buttons that fold a panel in and out. Each TFoldButton keeps its state in the button's
 * "Tag" property as 1 or 0, switches the caption between two texts and sets the panel's
 * visibility. CreateFoldButtons makes four of them from a fixed table, parented to owner, which
 * deletes them with itself.
 */
#include "measuring/ui/fold_panels.h"

#include <QPushButton>
#include <QWidget>

#include "measuring/ui/widget_access.h"

namespace rondavo {

TFoldButton::TFoldButton(QPushButton* button, QWidget* panel, QString shownCaption, QString hiddenCaption,
                         bool shown, QObject* parent)
    : QObject(parent),
      button_(button),
      panel_(panel),
      shownCaption_(std::move(shownCaption)),
      hiddenCaption_(std::move(hiddenCaption))
{
    connect(button_, &QPushButton::clicked, this, &TFoldButton::Click);
    // Applying the initial state here makes the tag, caption and panel agree before the first
    // click.
    Show(shown);
}

bool TFoldButton::Shown() const
{
    // Shown is read back from the button property, so the Tag set by Show is the only record of
    // the state.
    return button_->property("Tag").toInt() == 1;
}

void TFoldButton::Click()
{
    Show(!Shown());
}

void TFoldButton::Show(bool shown)
{
    button_->setProperty("Tag", shown ? 1 : 0);
    button_->setText(shown ? shownCaption_ : hiddenCaption_);
    panel_->setVisible(shown);
}

void CreateFoldButtons(QWidget* form, QObject* owner)
{
    const struct {
        const char* button;
        const char* panel;
        const char* shown;
        const char* hidden;
        bool initiallyShown;
    } folds[] = {
        {"Button18", "Panel34", "︽", "︾", true},
        {"Button6", "Panel33", "︽", "︾", false},
        {"Button2", "Panel30", "隐︽", "显︾", true},
        {"Button4", "Panel4", "隐︽", "显︾", true},
    };
    // The objects are not stored; their parent owner keeps them, and their connections, alive.
    for (const auto& f : folds)
        new TFoldButton(Child<QPushButton>(form, f.button), Child<QWidget>(form, f.panel),
                        QString::fromUtf8(f.shown), QString::fromUtf8(f.hidden), f.initiallyShown, owner);
}

}  // namespace rondavo
