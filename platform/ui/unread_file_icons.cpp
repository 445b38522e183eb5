#include "platform/ui/unread_file_icons.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace {

class TUnreadFileIcons final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return QFileIconProvider::icon(Drive);
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo& info) const override
    {
        // A regular file is named by its extension; for anything else the base class
        // opens nothing.
        if (info.isFile()) return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
        return QFileIconProvider::type(info);
    }
};

}  // namespace

QAbstractFileIconProvider* UnreadFileIcons()
{
    // Never destroyed: the views that hold it may outlive any owner but the process.
    static TUnreadFileIcons* const provider = new TUnreadFileIcons;
    return provider;
}
