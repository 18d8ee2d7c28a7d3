#include "LongQuoteFile.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"

#include <QDir>
#include <QFile>

LongQuoteFile::LongQuoteFile(int rows, const std::function<double(int)> &priceOfDay)
{
    SetProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Seed"));
    QDir(dir.path()).mkpath(QStringLiteral("Quotazioni/Italia"));
    QFile::copy(QStringLiteral(TAVREL_STAGE_DIR "/Seed/Quotazioni.tvr"), SeedQuotePath());
    path = QuoteFilePath(QStringLiteral("Italia"), 1);
    quotes.OpenQuoteFile(path);
    DbTransaction t(quotes.database());
    QDate day(1966, 1, 3);
    for (int i = 0; i < rows; ++i, day = day.addDays(1)) {
        const double p = priceOfDay(i);
        RunSql(quotes.database(),
            QStringLiteral(
                "INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, "
                "Data, Volume, Split, Imposto) VALUES (1, 'Italia', ?, ?, ?, ?, ?, ?, ?, 0)"),
            { p + 1, p - 1, p, p + 0.5, SqlDate(day), 1000.0 + i, i < rows / 2 ? -50.0 : 0.0 });
    }
    t.commit();
}
