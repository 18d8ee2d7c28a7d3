#pragma once

#include <QString>

// Copies a file of the built program root (relative to it) into ProgramFolder, writable.
void CopyFromStage(const QString &relative);
