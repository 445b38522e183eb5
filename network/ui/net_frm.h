#pragma once
// The control network window "控制网数据": the network observation text of the chosen
// stations for editing, opening and saving, its plane and height parts, one station's
// block with distances and the angle between three of its points, the there-and-back
// table against the levelling limit, and the closure of a loop or connecting traverse
// against the angular limit. The work is TnetFormModel's; this class lays out the
// components (named as the program's components) and carries their events.
//
// Use: create it with the main window's dialogs (parent the main window, held in a
// QPointer), LoadStations(file names, project folder), show(). It is not modal and frees
// itself when closed.
#include <QComboBox>
#include <QWidget>

#include <string>
#include <vector>

#include "network/net_form_model.h"
#include "platform/dialogs.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// A combo box that says when its list is about to drop down.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void dropDown();
};

class Tnet_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tnet_frm(IDialogs& dialogs, QWidget* parent = nullptr);

    TnetFormModel& Model() noexcept { return model_; }

    // The network command: Memo1 emptied and filled with the network text of the station
    // files (names in the project's SURVEY folder), loaded; the project folder set.
    void LoadStations(const std::vector<std::string>& fileNames, const std::string& projectFolder);

    // The project folder (TRAVNET is created below it) and the dialogs' first folder.
    void SetProjectDir(const std::string& folder) { model_.SetProjectDir(folder); }
    const std::string& ProjectDir() const noexcept { return model_.ProjectDir; }

    std::vector<std::string> Memo1Lines() const;
    void SetMemo1Lines(const std::vector<std::string>& lines);

    void LoadNetworkText();
    void FillStationCombos();
    std::vector<std::string> ListStationPoints() const;
    void FillThereAndBackGrid(bool distanceMode);
    void ComboBox2Change();

    // The chosen items of the grade groups; setting one clicks it.
    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int item);
    int RadioGroup2ItemIndex() const;
    void SetRadioGroup2ItemIndex(int item);

public slots:
    void Memo1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button14Click();
    void ComboBox1Change();
    void ComboBox1DropDown();
    void ComboBox5Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioGroup1Click();
    void CheckBox1Change();
    void Button10Click();
    void Button18Click();
    void Button19Click();
    void Button17Click();
    void Button8Click();
    void Button11Click();
    void Button9Click();

private:
    void BuildLayout();
    void SaveMemo(const QPlainTextEdit& memo, bool createTravnet);
    void SetClosureVerdict(bool shown, bool within);

    TnetFormModel model_;
    IDialogs& dialogs_;

    QTabWidget* PageControl4 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    QPlainTextEdit* Memo5 = nullptr;
    TDropDownComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QTableWidget* SG_closure = nullptr;
    QListWidget* CKL_pnts = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* radioGroup1Buttons_ = nullptr;
    QButtonGroup* radioGroup2Buttons_ = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // "测站2", hidden
};
