#include "USettaggi.h"

#include "ProgramData.h"

#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("Software/Tavrel/Config");
}

QString ReadPreference(const QString &name)
{
    QSettings settings(ConfigIniPath(), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    return settings.value(name).toString();
}

void WritePreference(const QString &name, const QString &value)
{
    QSettings settings(ConfigIniPath(), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    settings.setValue(name, value);
}

QString FileVersionString(const QString &)
{
    // the version is compiled in: every build of the program carries it
    return QStringLiteral(TAVREL_VERSION);
}

bool IsPreRelease()
{
    return TAVREL_PRERELEASE;
}
