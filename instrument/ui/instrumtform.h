#pragma once
// The instrument settings window "仪器参数": instrument, port and prism settings, connect
// and disconnect, the instrument tests and calibrations, station, backsight and stake-out
// data for the instrument, and the prism table. It reads instParam.txt when created and
// writes it, the instrument library and the shared prism list when it closes. What it does
// beyond moving values between its boxes lives in instrument/instrum_settings.h.
//
// Create it with CreateProjectWindow<Tinstrumtform>(...), which runs FormCreate.

#include "foundation/ui/form_prj.h"
#include "instrument/driver_factory.h"
#include "instrument/instrum_settings.h"
#include "instrument/instrument_state.h"

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

class Tinstrumtform : public Tform_prj {
    Q_OBJECT
public:
    // state: the current driver and the prism list the window changes; services and catalog:
    // what a driver it connects is made with. All must outlive the window.
    Tinstrumtform(std::string programDir, TInstrumentState& state, TDriverServices services,
                  TDriverCatalog catalog, QWidget* parent = nullptr);
    ~Tinstrumtform() override;

    // The base's creation step, then the current driver's instrument in the three boxes.
    void FormCreate();
    // Writes instParam.txt, the library line and the shared prism list. False (the window
    // stays open on the cell, nothing written) while a prism correction is no number.
    bool FormClose() override;

    // Tform_prj
    bool GetAutoOpen() override;
    std::string GetProjectPath() override;
    std::string GetProjectName() override;
    std::string GetKindTitle() override;
    void OpenProject(const std::string& path) override;
    std::vector<std::string> GetSettingsLines() override;
    std::string GetSettingsFileName() override;
    void LoadSettings() override;

    std::string BuildPortLine();
    std::string BuildInstrumentLine();
    // The library line of the connected instrument; a library that could not be read (and
    // so was kept) or written is told. True when it was written.
    bool SaveToInstrumentLibrary();
    TarrString ListLibrarySerials();
    // Index of the boxes' instrument among the library's lines; -1 when absent.
    int FindInLibrary();
    // The library line of the boxes' instrument (ChooseLibraryInstrument: its port only
    // where no newer port stands).
    bool LoadFromLibrary();
    void FillModelCombo();
    void FillSerialCombo();
    void SelectCurrentInstrument();
    void RebuildPrismList();

    // The status label LblInst: text, green when connected, red otherwise.
    void ShowInstrumentLabel(const std::string& text, bool connected);

    // Handlers.
    void ComboBox7Change();
    void ComboBox6Change();
    void ComboBox8Change();
    void RadioGroup2Click(int index);
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void RadioButton3Change();
    void Button5Click();
    void Button3Click();
    void Button4Click();
    void Button1Click();
    void Button17Click();
    void Button8Click();
    void Button18Click();
    void Button19Click();
    void Edit15Change();
    void UpDown1Click(bool up);
    void SGRD_prismSelection(int row);

    // The controls as plain values, and back (no handler runs while they are shown).
    instrum::TInstrumControls ReadControls() const;
    void ShowControls(const instrum::TInstrumControls& c);
    // Prism table rows 1 and on.
    std::vector<TPrismLine> PrismRows() const;
    void ShowPrismRows(const std::vector<TPrismLine>& rows);
    bool PrismTableFocused() const { return prismFocused_; }

protected:
    void OnSettingsNotWritten(const std::string& path) override;

private:
    void BuildLayout();
    void WireHandlers();
    TTheodoliteServer* Driver() const { return state_.CurrentDriver.get(); }
    void ShowTestResult(const instrum::TTestResult& r);
    void SwapPrismRows(int a, int b);
    void OnFocusChanged(QWidget* old, QWidget* now);

    TInstrumentState& state_;
    TDriverServices services_;
    TDriverCatalog catalog_;

    QComboBox* maker_ = nullptr;    // ComboBox7
    QComboBox* model_ = nullptr;    // ComboBox6
    QComboBox* serial_ = nullptr;   // ComboBox8
    QButtonGroup* modes_ = nullptr; // RadioGroup2
    QLineEdit* prismConstant_ = nullptr;  // Edit13
    QLineEdit* ppm_ = nullptr;            // Edit12
    QComboBox* port_ = nullptr;     // ComboBox5
    QComboBox* baud_ = nullptr;     // ComboBox1
    QComboBox* byteSize_ = nullptr; // ComboBox2
    QComboBox* parity_ = nullptr;   // ComboBox3
    QComboBox* stopBits_ = nullptr; // ComboBox4
    QLineEdit* timeout_ = nullptr;  // Edit10
    QLabel* lblInst_ = nullptr;     // LblInst
    QTableWidget* prisms_ = nullptr;  // SGRD_prism
    QPlainTextEdit* memo_ = nullptr;  // Memo1

    // Instrument fields 6 and 7 as last read; written back only through a driver.
    std::string heldDistanceWait_;
    std::string heldFullTurnTime_;
    // The instrument and port the window opened with, and the port boxes as last filled.
    instrum::TPortKeeping portKeeping_;
    // The table's focus mark, and a guard while the edit boxes are filled from the table.
    bool prismFocused_ = false;
    bool fillingEdits_ = false;
};
