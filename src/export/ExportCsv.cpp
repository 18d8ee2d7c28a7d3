#include "ExportRoutines.h"

#include "DMProgetto.h"
#include "ExportFiles.h"
#include "ExportSupport.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kHeader
    = QStringLiteral("\"Data\";\"Massimo\";\"Minimo\";\"Apertura\";\"Chiusura\";\"Volumi\"\r\n");

QString lineOf(const QuoteRow &r, CsvForm form, const QLocale &locale, const QString &dateFormat)
{
    if (form == CsvForm::Text) {
        const QString dot = QStringLiteral(".");
        return r.Data.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ')
            + GeneralNumber(r.AperturaSplit(), dot) + QLatin1Char(' ')
            + GeneralNumber(r.MassimoSplit(), dot) + QLatin1Char(' ')
            + GeneralNumber(r.MinimoSplit(), dot) + QLatin1Char(' ')
            + GeneralNumber(r.ChiusuraSplit(), dot) + QLatin1Char(' ')
            + GeneralNumber(r.Volume, dot) + QStringLiteral("\r\n");
    }
    const QString point = locale.decimalPoint();
    return locale.toString(r.Data, dateFormat) + QLatin1Char(';')
        + GeneralNumber(r.MassimoSplit(), point) + QLatin1Char(';')
        + GeneralNumber(r.MinimoSplit(), point) + QLatin1Char(';')
        + GeneralNumber(r.AperturaSplit(), point) + QLatin1Char(';')
        + GeneralNumber(r.ChiusuraSplit(), point) + QLatin1Char(';')
        + GeneralNumber(r.Volume, point) + QStringLiteral("\r\n");
}

// A cleaned name that is empty, "." or ".." would put the file somewhere else.
QString cleanName(const QString &name, const QString &asNamed)
{
    const QString clean = SanitizeFileName(name);
    if (clean.isEmpty() || clean == QStringLiteral(".") || clean == QStringLiteral(".."))
        throw StoreError(QStringLiteral("%1: the name \"%2\" leaves nothing for a file name")
                             .arg(asNamed, name));
    return clean;
}

} // namespace

QString GeneralNumber(double value, const QString &decimalPoint)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "-d.dddddddddddddde-xx"
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString text = QString::fromLatin1(buf);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.remove(QLatin1Char('.'));
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < -5 || exponent >= 15) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += decimalPoint + digits.mid(1);
        return out + QStringLiteral("E") + QString::number(exponent);
    }
    if (exponent < 0)
        return out + QStringLiteral("0") + decimalPoint + QString(-exponent - 1, QLatin1Char('0'))
            + digits;
    const qsizetype integerDigits = exponent + 1;
    if (digits.size() <= integerDigits)
        return out + digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
    return out + digits.left(integerDigits) + decimalPoint + digits.mid(integerDigits);
}

QString CsvDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy"))) {
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        format.replace(twoDigitYear, QStringLiteral("yyyy"));
    }
    return format;
}

bool ExportCsv(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes, const QString &folder,
    CsvForm form, const QLocale &locale)
{
    if (!IsExportFolder(folder))
        return false;
    const ModuleRestore restore(archivio, quotes);
    const QString root = QDir::cleanPath(folder);
    const QString dateFormat = CsvDateFormat(locale);
    const QString extension
        = form == CsvForm::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt");

    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        const auto found = FindPortfolioStock(archivio, row);
        if (!found)
            continue;
        const QList<QuoteRow> rows = StockQuotes(quotes, found->country, found->stock.id);
        if (rows.isEmpty())
            continue;

        const QString countryFolder = root + QLatin1Char('/') + SanitizeFileName(found->country);
        const auto index = archivio.index(found->stock.id_padre);
        // the file as it would be named without cleaning, for the error of a name left empty
        const QString asNamed = countryFolder + QLatin1Char('/')
            + (index ? index->NomePadre : QString::fromLatin1(NoIndexFolder)) + QLatin1Char('/')
            + found->stock.NomeAzione + extension;
        const QString indexFolder = countryFolder + QLatin1Char('/')
            + (index ? cleanName(index->NomePadre, asNamed) : QString::fromLatin1(NoIndexFolder));
        const QString path = indexFolder + QLatin1Char('/')
            + cleanName(found->stock.NomeAzione, asNamed) + extension;

        QString text = form == CsvForm::Csv ? kHeader : QString();
        for (const QuoteRow &r : rows)
            text += lineOf(r, form, locale, dateFormat);

        EnsureExportFolder(countryFolder);
        EnsureExportFolder(indexFolder);
        SaveExportFile(path, EncodeWindows1252(text));
    }
    return true;
}
