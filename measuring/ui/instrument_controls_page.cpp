/*
 * Wires the instrument settings button, the two weather buttons, the three measuring mode radios
 * and the connect button to handlers; it finds each of them on the main form by its object name.
 * Each handler reads the current driver from the instrument at the moment of the click and shows
 * any error text in a notice with an empty title. acceptedMode_ is the one piece of state shared
 * between clicks: it records the radio last taken, so that a refused click can put the check back.
 * After the settings window closes, the station page's connection label and Button11 are refreshed
 * from whatever driver the window left.
 */
#include "measuring/ui/instrument_controls_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "foundation/ui/form_prj.h"
#include "instrument/ui/instrumtform.h"
#include "measuring/instrument_controls.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"

namespace rondavo {

// The names looked up here must match those given by the layout builders: the buttons and Label37
// on the station settings page, the radios in Panel4 of the measuring page, and Button11 on the
// point-learning page.
TInstrumentControlsPage::TInstrumentControlsPage(const TMainContext& context, TStationPage& stationPage,
                                                 QObject* parent)
    : QObject(parent),
      ctx_(context),
      stationPage_(stationPage),
      runner_([](Tinstrumtform& w) { w.ShowModal(); }),
      manual_(Child<QRadioButton>(context.form, "RadioButton3")),
      pull_(Child<QRadioButton>(context.form, "RadioButton5")),
      automatic_(Child<QRadioButton>(context.form, "RadioButton4")),
      learnAim_(Child<QPushButton>(context.form, "Button11"))
{
    const QObject* f = context.form;
    connect(Child<QPushButton>(f, "Button7"), &QPushButton::clicked, this, &TInstrumentControlsPage::Button7Click);
    connect(Child<QPushButton>(f, "Button3"), &QPushButton::clicked, this, &TInstrumentControlsPage::Button3Click);
    connect(Child<QPushButton>(f, "Button22"), &QPushButton::clicked, this, &TInstrumentControlsPage::Button22Click);
    // clicked, not toggled: a re-click of the checked radio after a new connect must still
    // set the new driver's mode.
    for (QRadioButton* r : {manual_, pull_, automatic_})
        connect(r, &QRadioButton::clicked, this, &TInstrumentControlsPage::ModeRadioClick);
    // After the station page's own connect handler, which was wired first.
    connect(Child<QPushButton>(f, "Button29"), &QPushButton::clicked, this, &TInstrumentControlsPage::FollowConnection);
    // This reads the radios as they were laid out, where RadioButton4 starts checked, and replaces
    // the default of 2.
    acceptedMode_ = ModeFromRadios(manual_->isChecked(), pull_->isChecked(), automatic_->isChecked());
    // Sets Button11 once at start-up, before any connect click has happened.
    FollowConnection();
}

bool TInstrumentControlsPage::Refused()
{
    // An empty text means nothing refuses; any other text is shown exactly as it was returned.
    const std::string why = InstrumentRefusal(*ctx_.state, *ctx_.instrument);
    if (why.empty()) return false;
    ctx_.dialogs->notice("", why);
    return true;
}

void TInstrumentControlsPage::FollowConnection()
{
    // This only reads the driver that is current at the time of the call, so it has to run again
    // after anything that connects or swaps the driver.
    learnAim_->setEnabled(DriverAnswering(ctx_.instrument->CurrentDriver.get()));
}

void TInstrumentControlsPage::Button7Click()
{
    // The window can connect, disconnect and talk to the driver a run holds; a paused run
    // lets go of it and goes on with whatever driver the window leaves.
    if (DriverMustStay(ctx_)) {
        ctx_.dialogs->notice("", RefusedDuringRun);
        return;
    }
    // The window gets the program folder, the instrument, the driver services and the catalog, and
    // it is parented to the form.
    auto window = CreateProjectWindow<Tinstrumtform>(ctx_.state->ProgramDir, *ctx_.instrument, ctx_.driverServices,
                                                     ctx_.catalog, ctx_.form);
    const TTheodoliteServer* driver = ctx_.instrument->CurrentDriver.get();
    if (DriverAnswering(driver)) window->ShowInstrumentLabel(driver->Model, true);
    // runner_ returns only when the window is done; with the default ShowModal, the lines below
    // wait for the user.
    runner_(*window);
    // The window is destroyed here, before the driver is read again, rather than at the end of the
    // scope.
    window.reset();

    // The label and Button11 show the driver as the window left it, which may not be the driver
    // that was current before.
    ShowConnectionState();
}

void TInstrumentControlsPage::ShowConnectionState()
{
    const TConnectionLabel label = LabelAfterSettingsWindow(ctx_.instrument->CurrentDriver.get());
    stationPage_.ShowConnection(label.connected, label.text);
    FollowConnection();
}

void TInstrumentControlsPage::Button3Click()
{
    // Edit3 holds the temperature and Edit8 the pressure; their raw texts go to
    // WeatherToInstrument, which parses them and fills error when it returns false.
    if (Refused()) return;
    TTheodoliteServer* driver = ctx_.instrument->CurrentDriver.get();
    if (!driver) return;
    std::string error;
    if (!WeatherToInstrument(*driver, TextOf(Child<QLineEdit>(ctx_.form, "Edit3")),
                             TextOf(Child<QLineEdit>(ctx_.form, "Edit8")), error))
        ctx_.dialogs->notice("", error);
}

void TInstrumentControlsPage::Button22Click()
{
    if (Refused()) return;
    TTheodoliteServer* driver = ctx_.instrument->CurrentDriver.get();
    if (!driver) return;
    QLineEdit* temperature = Child<QLineEdit>(ctx_.form, "Edit3");
    QLineEdit* pressure = Child<QLineEdit>(ctx_.form, "Edit8");
    std::string error;
    // The shown texts go in together with the driver; both edits are overwritten only when no
    // error text comes back, so a failed read leaves them as typed.
    const TWeatherTexts shown =
        WeatherFromInstrument(*driver, TWeatherTexts{TextOf(temperature), TextOf(pressure)}, error);
    if (!error.empty()) {
        ctx_.dialogs->notice("", error);
        return;
    }
    SetText(temperature, shown.temperature);
    SetText(pressure, shown.pressure);
}

void TInstrumentControlsPage::CheckRadioOfMode(int mode)
{
    // Mode 0 picks manual_, mode 1 picks pull_, and any other value picks automatic_.
    QRadioButton* r = mode == 0 ? manual_ : mode == 1 ? pull_ : automatic_;
    // The blocker keeps this radio's toggled signal quiet while the check is put back; setChecked
    // does not emit clicked.
    const QSignalBlocker block(r);
    r->setChecked(true);
}

void TInstrumentControlsPage::ModeRadioClick()
{
    // By this point the click has already moved the check, so the radio of the last accepted mode
    // is checked again.
    if (Refused()) {
        CheckRadioOfMode(acceptedMode_);
        return;
    }
    const int mode = ModeFromRadios(manual_->isChecked(), pull_->isChecked(), automatic_->isChecked());
    // A negative value leaves acceptedMode_ and the driver untouched.
    if (mode < 0) return;
    // The mode is accepted even when there is no driver, so a radio that is already checked can be
    // clicked again after a connect to set the mode on the new driver.
    acceptedMode_ = mode;
    TTheodoliteServer* driver = ctx_.instrument->CurrentDriver.get();
    if (!driver) return;
    std::string error;
    // A failure is only reported; the radio and acceptedMode_ keep the new mode.
    if (!ApplyMeasureMode(*driver, mode, error)) ctx_.dialogs->notice("", error);
}

}  // namespace rondavo
