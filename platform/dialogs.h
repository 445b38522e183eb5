#pragma once

#include <string>

// Kind of message box; decides the icon only.
enum class DlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box, combined with |.
enum DlgButton : unsigned {
    DlgBtnYes = 1u << 0,
    DlgBtnNo = 1u << 1,
    DlgBtnOK = 1u << 2,
    DlgBtnCancel = 1u << 3,
    DlgBtnAbort = 1u << 4,
    DlgBtnRetry = 1u << 5,
    DlgBtnIgnore = 1u << 6,
    DlgBtnHelp = 1u << 7,
};
using DlgButtons = unsigned;

// The button sets the program asks with.
inline constexpr DlgButtons DlgYesNo = DlgBtnYes | DlgBtnNo;
inline constexpr DlgButtons DlgRetryIgnore = DlgBtnRetry | DlgBtnIgnore;
inline constexpr DlgButtons DlgYesCancel = DlgBtnYes | DlgBtnCancel;
inline constexpr DlgButtons DlgYesNoRetry = DlgBtnYes | DlgBtnNo | DlgBtnRetry;
inline constexpr DlgButtons DlgYesNoRetryHelp = DlgYesNoRetry | DlgBtnHelp;
inline constexpr DlgButtons DlgOKOnly = DlgBtnOK;

// Answers (modal results). A box closed without pressing a button answers its escape
// button: Cancel when it has one, else No, else OK; a box with none of them answers
// DlgCancel. Help has no modal result of its own on the original platform; it gets a
// code that none of the other answers uses.
inline constexpr int DlgNone = 0;
inline constexpr int DlgOK = 1;
inline constexpr int DlgCancel = 2;
inline constexpr int DlgAbort = 3;
inline constexpr int DlgRetry = 4;
inline constexpr int DlgIgnore = 5;
inline constexpr int DlgYes = 6;
inline constexpr int DlgNo = 7;
inline constexpr int DlgHelp = 12;

// The answer a box gives when it is dismissed (see above).
int DlgEscapeAnswer(DlgButtons buttons);

// Every question the program asks the user goes through this interface. Implementations
// may be called from any thread; the Qt one shows every box on the UI thread.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // A message box with the given buttons; returns the answer code of the button pressed.
    virtual int ask(const std::string& caption, const std::string& text, DlgType type,
                    DlgButtons buttons) = 0;

    // A plain notice with OK. An empty caption shows the program's title.
    virtual void notice(const std::string& caption, const std::string& text) = 0;

    // A one-line text box showing value; on OK, value becomes the typed text and the result
    // is true; on Cancel value is left as it was and the result is false.
    virtual bool inputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;

    // File and folder choosers. filter lists patterns as "Text files (*.txt);;All files (*)".
    // On OK, path becomes the chosen path and the result is true; otherwise path is kept.
    virtual bool openFile(const std::string& caption, const std::string& filter,
                          const std::string& initialDir, std::string& path) = 0;
    virtual bool saveFile(const std::string& caption, const std::string& filter,
                          const std::string& initialDir, std::string& path) = 0;
    virtual bool chooseFolder(const std::string& caption, const std::string& initialDir,
                              std::string& path) = 0;
};
