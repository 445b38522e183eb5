#pragma once
// The limit page and the station page: moving the controls into the plain settings
// records and back (signals blocked, so filling never runs a handler), the class presets,
// taking MeasLimits when the limit or path page is left, the station name, and connecting
// the instrument.

#include <string>

#include <QObject>

#include "measuring/meas_settings.h"
#include "measuring/ui/main_context.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QTabWidget;

namespace rondavo {

class TLimitPage : public QObject {
    Q_OBJECT
public:
    explicit TLimitPage(const TMainContext& context, QObject* parent = nullptr);

    TLimitEdits ReadEdits() const;
    void ShowEdits(const TLimitEdits& edits);

    // MeasLimits := the limit page's record. An edit that is not a whole number leaves
    // MeasLimits as it was and, with report, shows the conversion error. True when taken.
    bool TakeLimits(bool report);

    // The class presets into the six limit edits (the user picked an item).
    void RadioGroup1Click(int item);
    // Leaving the limit page or the path page takes the record; a page holding a broken
    // edit is shown again with the message.
    void TabSheet4Exit();
    void TabSheetPathExit();

private:
    void OnSettingsPageChanged(int index);
    void OnMainPageChanged(int index);

    TMainContext ctx_;
    QTabWidget* settingsBook_;
    QTabWidget* mainBook_;
    QButtonGroup* classItems_;
    int settingsPage_ = 0;
    int mainPage_ = 0;
};

inline constexpr char StationNameFixedDuringRun[] = "测量进行中，不能修改测站名!";

class TStationPage : public QObject {
    Q_OBJECT
public:
    explicit TStationPage(const TMainContext& context, QObject* parent = nullptr);

    // Lines 5, 7 and 8 of the settings: station page, check panel, learning and task editors.
    TStationControls ReadControls() const;
    void ShowControls(const TStationControls& controls);

    // The station-name setter: StationName from cmb_stnname, repaired with a notice. While a
    // run exists its name stays: another text is refused with a notice and the box shows the
    // run's name again.
    void TakeStationName();

    // ConnectInstrument with connect, and the connection label.
    void Button29Click();
    void ShowConnection(bool connected, const std::string& text);

    // The station page's texts that the station header carries.
    std::string ObserverText() const;
    std::string RecorderText() const;
    std::string WeatherText() const;
    std::string StationEditText() const;

private:
    TMainContext ctx_;
    QComboBox* stationBox_;
    QLabel* connection_;
};

}  // namespace rondavo
