#include "window/companion_picker.h"

#include "app/global_data.h"
#include "window/window_controller_access.h"

#include <QProcess>
#include <QString>
#include <QStringList>

bool startCompanionPicker(pick_file::Kind kind)
{
    const GlobalData* record = windowGlobalRecord();
    if (record == nullptr || record->companionAppPath[0] == '\0')
        return false;
    const QString program = QString::fromLocal8Bit(record->companionAppPath);
    return QProcess::startDetached(program, QStringList{QString::fromLatin1(pick_file::pickArgument(kind))});
}
