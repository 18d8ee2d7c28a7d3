#include "ExportRoutines.h"

#include "DMProgetto.h"
#include "ExportFiles.h"
#include "ExportSupport.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QDir>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

const QString kHeader
    = QStringLiteral("\"Data\";\"Massimo\";\"Minimo\";\"Apertura\";\"Chiusura\";\"Volumi\"\r\n");

// How the lines of one export are written.
struct LineFormat
{
    CsvForm form;
    QLocale locale;
    QString dateFormat;
    QString decimalPoint;
};

void appendLine(QString &text, const QuoteRow &r, const LineFormat &format)
{
    if (format.form == CsvForm::Text) {
        const QString dot = QStringLiteral(".");
        text += r.Data.toString(QStringLiteral("yyyyMMdd"));
        for (double v :
            { r.AperturaSplit(), r.MassimoSplit(), r.MinimoSplit(), r.ChiusuraSplit(), r.Volume }) {
            text += QLatin1Char(' ');
            AppendGeneralNumber(text, v, dot);
        }
    } else {
        text += format.locale.toString(r.Data, format.dateFormat);
        for (double v :
            { r.MassimoSplit(), r.MinimoSplit(), r.AperturaSplit(), r.ChiusuraSplit(), r.Volume }) {
            text += QLatin1Char(';');
            AppendGeneralNumber(text, v, format.decimalPoint);
        }
    }
    text += QLatin1String("\r\n");
}

// The folder named after name under parent. A name that cleans to nothing, "." or ".." would
// put the files somewhere else: the error names the folder as it would be named uncleaned.
QString subfolder(const QString &parent, const QString &name)
{
    const QString clean = SanitizeFileName(name);
    if (clean.isEmpty() || clean == QStringLiteral(".") || clean == QStringLiteral(".."))
        throw StoreError(QStringLiteral("%1/%2: \"%2\" - %3").arg(parent, name, Str(249)));
    return parent + QLatin1Char('/') + clean;
}

// The extension follows the name, so "." and ".." make harmless file names; a name that cleans
// to nothing gives way to the download code, then to the id, which is never empty.
QString stockFileName(const StockRow &stock)
{
    for (const QString &name : { stock.NomeAzione, stock.NomeDown }) {
        const QString clean = SanitizeFileName(name);
        if (!clean.isEmpty())
            return clean;
    }
    return QString::number(stock.id);
}

} // namespace

void AppendGeneralNumber(QString &out, double value, const QString &decimalPoint)
{
    if (std::isnan(value)) {
        out += QLatin1String("NAN");
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? QLatin1String("-INF") : QLatin1String("INF");
        return;
    }
    if (value == 0) {
        out += QLatin1Char('0');
        return;
    }

    // 15 significant digits, correctly rounded: "-d.dddddddddddddde-xx"
    char buf[40];
    const char *end
        = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
    const char *p = buf;
    if (*p == '-') {
        out += QLatin1Char('-');
        ++p;
    }
    char digits[16];
    int n = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[n++] = *p;
    }
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    int exponent = 0;
    std::from_chars(p + 1, end, exponent);
    if (negativeExponent)
        exponent = -exponent;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    const auto run
        = [&digits](int from, int to) { return QLatin1String(digits + from, to - from); };
    if (exponent < -5 || exponent >= 15) {
        out += run(0, 1);
        if (n > 1)
            out += decimalPoint + run(1, n);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        out += QLatin1Char('0') + decimalPoint;
        for (int i = -1; i > exponent; --i)
            out += QLatin1Char('0');
        out += run(0, n);
    } else if (n <= exponent + 1) {
        out += run(0, n);
        for (int i = n; i <= exponent; ++i)
            out += QLatin1Char('0');
    } else {
        out += run(0, exponent + 1) + decimalPoint + run(exponent + 1, n);
    }
}

QString GeneralNumber(double value, const QString &decimalPoint)
{
    QString out;
    AppendGeneralNumber(out, value, decimalPoint);
    return out;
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
    const LineFormat format { form, locale, CsvDateFormat(locale), locale.decimalPoint() };
    const QString extension
        = form == CsvForm::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt");

    for (const PortafoglioRow &row : progetto.Portafoglio()) {
        const auto found = FindPortfolioStock(archivio, row);
        if (!found)
            continue;
        const QList<QuoteRow> rows = StockQuotes(quotes, found->country, found->stock.id);
        if (rows.isEmpty())
            continue;

        const QString countryFolder = subfolder(root, found->country);
        const auto index = archivio.index(found->stock.id_padre);
        const QString indexFolder = index
            ? subfolder(countryFolder, index->NomePadre)
            : countryFolder + QLatin1Char('/') + QString::fromLatin1(NoIndexFolder);
        const QString path
            = indexFolder + QLatin1Char('/') + stockFileName(found->stock) + extension;

        QString text = form == CsvForm::Csv ? kHeader : QString();
        text.reserve(text.size() + rows.size() * 64);
        for (const QuoteRow &r : rows)
            appendLine(text, r, format);

        EnsureExportFolder(countryFolder);
        EnsureExportFolder(indexFolder);
        SaveExportFile(path, EncodeWindows1252(text));
    }
    return true;
}
