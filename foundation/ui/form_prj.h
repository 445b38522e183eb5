#pragma once
// The base of the settings-keeping windows (the main window and the instrument settings
// window). It holds no data; it gives a window a creation step (load its settings, and
// optionally reopen the last project) and a closing step (write its settings into the
// program folder), both through operations that each window provides.
//
// The creation step calls overridable operations, so it cannot run from this constructor:
// whoever creates a window that uses it calls FormCreate once the window is constructed
// (CreateProjectWindow does both). The main window reads its settings itself and never
// runs it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

class QCloseEvent;

inline constexpr char LastProjectFileName[] = "LASTPRJ.TXT";
// Told when a window finds its settings file there but cannot read it; the path follows.
inline constexpr char SettingsUnreadableNotice[] = "读取设置文件失败！\r";

class Tform_prj : public QWidget {
    Q_OBJECT
public:
    // programDir: the folder of the settings files.
    explicit Tform_prj(std::string programDir, QWidget* parent = nullptr);
    ~Tform_prj() override;

    // Creation step: LoadSettings, then LoadLastProject when GetAutoOpen.
    void FormCreate();
    // Closing step: SaveSettings. True when the window may close; a window that overrides it
    // may refuse (the main window's confirmation) and calls this one when it goes on.
    virtual bool FormClose();

    // Writes GetSettingsLines to SettingsFilePath, replacing the file; false when it could
    // not be written, or was kept because it could not be read (OnSettingsNotWritten is told).
    bool SaveSettings();
    // The program folder joined with GetSettingsFileName.
    std::string SettingsFilePath();

    // Reopens the last project named in LASTPRJ.TXT when its second line is "1".
    virtual void LoadLastProject();
    // Writes LASTPRJ.TXT: kind title, "1"/"0" for GetAutoOpen, project path.
    virtual void SaveLastProject();

    virtual bool GetAutoOpen() = 0;
    virtual std::string GetProjectPath() = 0;
    virtual std::string GetProjectName() = 0;
    virtual std::string GetKindTitle() = 0;
    virtual void OpenProject(const std::string& path) = 0;
    virtual std::vector<std::string> GetSettingsLines() = 0;
    virtual std::string GetSettingsFileName() = 0;
    virtual void LoadSettings() = 0;

    const std::string& ProgramDir() const { return programDir_; }

    // Shows the window modally and returns when it has closed.
    void ShowModal();

signals:
    // The window has accepted closing.
    void formClosed();

protected:
    // The settings file could not be written; the window decides how to tell the user.
    virtual void OnSettingsNotWritten(const std::string& path);
    // The window found its settings file there but could not read it: closing keeps the file
    // as it is rather than replace it with settings made without it.
    void KeepUnreadSettings() { keepUnreadSettings_ = true; }

    // Runs FormClose; the window stays open when it refuses.
    void closeEvent(QCloseEvent* event) override;

private:
    std::string programDir_;
    bool keepUnreadSettings_ = false;
};

// Constructs a window on the base and runs its creation step.
template <class W, class... Args>
std::unique_ptr<W> CreateProjectWindow(Args&&... args)
{
    auto window = std::make_unique<W>(std::forward<Args>(args)...);
    window->FormCreate();
    return window;
}
