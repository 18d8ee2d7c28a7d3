#include "DownloadErrorLog.h"

QString &DownloadErrorLog()
{
    static QString log;
    return log;
}

bool IsBlankReport(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}
