#pragma once

#include <QLocale>
#include <QString>

class IProgress;
class TArchivio;
class TProgetto;
class TQuotazioni;

// The exports of the open portfolio's quotes. Both walk every portfolio row, read the stock
// from the registry and its quotes from its quote file, and afterwards point the registry and
// the quote module back at the country and file they were on. A row whose country or stock the
// registry does not know is skipped; a stock without a quote file counts as one without quotes
// (no quote file is created just to export). Failures throw StoreError naming the file or
// folder; files completed before stay.

// One MetaStock folder per country under folder (Italia, then Italia1 from the 251st portfolio
// row on, ...), each with MASTER, EMASTER and F<n>.dat; split-adjusted prices, stored volumes.
// Does nothing and returns false when folder is empty text or no folder.
bool ExportMetastock(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes,
    const QString &folder, IProgress &progress, bool showProgress);

enum class CsvForm {
    Csv, // <stock>.csv: header line, user's short date and decimal separator, ";"
    Text, // <stock>.txt: no header, yyyymmdd, "." decimals, " "
};

// Folder for the stocks whose index the registry does not hold.
inline constexpr const char *NoIndexFolder = "SenzaIndice";

// One file per stock with quotes: folder/<country>/<index>/<stock>.csv, names cleaned with
// SanitizeFileName; a stock name that cleans to nothing gives way to the download code, then
// to the stock's id. An index name that cleans to nothing, "." or ".." ends the export with
// StoreError. Does nothing and returns false when folder is empty text or no folder.
bool ExportCsv(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes, const QString &folder,
    CsvForm form = CsvForm::Csv, const QLocale &locale = QLocale::system());

// A number as the exports write it: at most 15 significant digits, no trailing zeros, no
// thousands separator, scientific only below 0.00001 or beyond 15 integer digits.
QString GeneralNumber(double value, const QString &decimalPoint);
void AppendGeneralNumber(QString &out, double value, const QString &decimalPoint);
// The locale's short date format with a four-digit year, so that 1966 and 2066 differ.
QString CsvDateFormat(const QLocale &locale);
