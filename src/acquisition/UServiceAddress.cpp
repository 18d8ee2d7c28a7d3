#include "UServiceAddress.h"

#include "ProgramData.h"

#include <QSettings>

namespace {

QString readAddress(const QString &iniPath, const QString &key)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString value
        = ini.value(QStringLiteral("Software/Tavrel/Config/") + key).toString().trimmed();
    return value.isEmpty() ? DefaultServiceAddress() : value;
}

} // namespace

QString DefaultServiceAddress()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(kQuoteServiceDefaultPort);
}

QString HistoryBaseUrl(const QString &iniPath)
{
    return readAddress(iniPath, QStringLiteral("HistoryBaseUrl"));
}

QString QuotesBaseUrl(const QString &iniPath)
{
    return readAddress(iniPath, QStringLiteral("QuotesBaseUrl"));
}
