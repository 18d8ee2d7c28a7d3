#pragma once

#include <QString>

// Per-machine preferences: an INI file at the program root, group "Software/Tavrel/Config".
QString ReadPreference(const QString &name);
void WritePreference(const QString &name, const QString &value);

// The version of the program as four numbers, e.g. 1.0.0.1.
QString FileVersionString(const QString &executable);
bool IsPreRelease();
