/*
 * Implements the creation and closing steps of the settings-window base. FormCreate loads settings
 * and may reopen the last project. Closing through closeEvent runs FormClose, which writes
 * settings to the program folder. LASTPRJ.TXT holds three lines that SaveLastProject writes and
 * LoadLastProject reads. ShowModal runs a local event loop that formClosed ends; that signal is
 * emitted only after a close is accepted.
 */
#include "foundation/ui/form_prj.h"

#include <filesystem>

#include <QCloseEvent>
#include <QEventLoop>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"

Tform_prj::Tform_prj(std::string programDir, QWidget* parent) : QWidget(parent), programDir_(std::move(programDir))
{
    resize(320, 240);
}

Tform_prj::~Tform_prj() = default;

void Tform_prj::FormCreate()
{
    LoadSettings();
    if (GetAutoOpen()) LoadLastProject();
}

bool Tform_prj::FormClose()
{
    SaveSettings();
    // The result stays true even when SaveSettings fails: a failed write is reported through
    // OnSettingsNotWritten but does not keep the window open.
    return true;
}

std::string Tform_prj::SettingsFilePath()
{
    return JoinPath(programDir_, GetSettingsFileName(), "");
}

bool Tform_prj::SaveSettings()
{
    const std::string path = SettingsFilePath();
    // Short-circuit order: with no program folder, or a settings file that could not be read,
    // WriteLinesFile is never called, and both cases count as not written.
    if (programDir_.empty() || keepUnreadSettings_ || !WriteLinesFile(path, GetSettingsLines())) {
        OnSettingsNotWritten(path);
        return false;
    }
    return true;
}

void Tform_prj::LoadLastProject()
{
    if (programDir_.empty()) return;
    try {
        const std::string path = JoinPath(programDir_, LastProjectFileName, "");
        std::error_code ec;
        // The error_code overload makes an inaccessible path count as missing instead of throwing.
        if (!std::filesystem::exists(path, ec)) return;
        const std::vector<std::string> lines = LoadListIfExists(path);
        if (lines.size() > 2 && TrimBlanks(lines[1]) == "1") OpenProject(lines[2]);
    } catch (...) {
        // A last-project file that cannot be read opens nothing.
    }
}

void Tform_prj::SaveLastProject()
{
    if (programDir_.empty()) return;
    WriteLinesFile(JoinPath(programDir_, LastProjectFileName, ""),
              {GetKindTitle(), GetAutoOpen() ? "1" : "0", GetProjectPath()});
}

void Tform_prj::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    // The window is not deleted on close, so the caller still holds a live object when loop.exec
    // returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QEventLoop loop;
    // A refused close emits nothing, so the loop keeps running until a close is accepted.
    connect(this, &Tform_prj::formClosed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void Tform_prj::OnSettingsNotWritten(const std::string&) {}

void Tform_prj::closeEvent(QCloseEvent* event)
{
    if (FormClose()) {
        event->accept();
        emit formClosed();
    } else
        event->ignore();
}
