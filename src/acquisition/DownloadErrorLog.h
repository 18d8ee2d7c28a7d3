#pragma once

#include <QString>

// The report of a combined download, one text for the whole process: a line per failed
// request and a block per stock with alerts, each line ended by a lone carriage return.
QString &DownloadErrorLog();

// Nothing but spaces and control characters: nothing to report.
bool IsBlankReport(const QString &text);
