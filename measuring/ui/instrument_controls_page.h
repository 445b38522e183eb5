#pragma once
// The instrument and weather controls of the station and measuring pages: the instrument
// settings window ("..."), the weather into and from the instrument ("设", "取"), the
// measuring mode radios, and "照准测量" (Button11) following the connection. Every one of
// them is refused while a measuring run exists and does nothing without a driver; only the
// settings window opens while the run is paused.

#include <functional>

#include <QObject>

#include "measuring/ui/main_context.h"

class QPushButton;
class QRadioButton;
class Tinstrumtform;

namespace rondavo {

class TStationPage;

class TInstrumentControlsPage : public QObject {
    Q_OBJECT
public:
    // stationPage draws the connection label; it must outlive this group.
    TInstrumentControlsPage(const TMainContext& context, TStationPage& stationPage, QObject* parent = nullptr);

    // How the settings window is shown; ShowModal unless a test puts its own steps here.
    using TWindowRunner = std::function<void(Tinstrumtform&)>;
    void SetWindowRunner(TWindowRunner runner) { runner_ = std::move(runner); }

    void Button7Click();   // "..."
    void Button3Click();   // "设"
    void Button22Click();  // "取"
    // Any of the three mode radios clicked, a re-click of the checked one too.
    void ModeRadioClick();
    // Button11 enabled exactly while a connected driver exists.
    void FollowConnection();
    // Label37 and Button11 from the current driver, as after the settings window.
    void ShowConnectionState();

private:
    // Shows the refusal and returns true while the driver must not be touched.
    bool Refused();
    void CheckRadioOfMode(int mode);

    TMainContext ctx_;
    TStationPage& stationPage_;
    TWindowRunner runner_;
    QRadioButton* manual_;     // RadioButton3 "手输"
    QRadioButton* pull_;       // RadioButton5 "拉取"
    QRadioButton* automatic_;  // RadioButton4 "全自动"
    QPushButton* learnAim_;    // Button11 "照准测量"
    int acceptedMode_ = 2;     // the radio last taken, put back when a click is refused
};

}  // namespace rondavo
