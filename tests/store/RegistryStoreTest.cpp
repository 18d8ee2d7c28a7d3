#include "DMArchivio.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "StoreError.h"
#include "TestRoot.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

TEST(TArchivio, BindCountryReachesTheSameTablesInAnyCase)
{
    TestRoot root;
    TArchivio archivio;
    EXPECT_EQ(archivio.BindCountry(QStringLiteral("ITALIA")), QStringLiteral("Italia"));
    const auto upper = archivio.Azione();
    EXPECT_EQ(archivio.BindCountry(QStringLiteral("italia")), QStringLiteral("Italia"));
    const auto lower = archivio.Azione();
    ASSERT_FALSE(upper.isEmpty());
    EXPECT_EQ(upper.size(), lower.size());
    EXPECT_EQ(upper.first().NomeAzione, lower.first().NomeAzione);
    EXPECT_FALSE(archivio.AzionePadre().isEmpty());

    EXPECT_THROW(archivio.BindCountry(QStringLiteral("Atlantis")), StoreError);
    EXPECT_THROW(archivio.BindCountry(QStringLiteral("Italia; DROP TABLE Italia")), StoreError);
    EXPECT_EQ(archivio.boundCountry(), QStringLiteral("Italia"));
}

TEST(TArchivio, StockWithIndexFindsTheStockWithItsIndexOrNothing)
{
    TestRoot root;
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("Germany"));
    const int index = archivio.AppendIndex({0, QStringLiteral("TEST INDEX"), QStringLiteral("^TST"), 0});
    const int withIndex = archivio.AppendStock({0, QStringLiteral("L'OREAL \"A\""), QStringLiteral("OR.PA"), 0, index, {}, {}});
    const int orphan = archivio.AppendStock({0, QStringLiteral("ORPHAN"), QStringLiteral("ORP"), 0, 0, {}, {}});
    const int deletedIndex = archivio.AppendStock({0, QStringLiteral("GONE"), QStringLiteral("GON"), 0, 9999, {}, {}});

    const auto found = archivio.StockWithIndex(QStringLiteral("GERMANY"), withIndex);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->country, QStringLiteral("Germany"));
    EXPECT_EQ(found->stock.NomeAzione, QStringLiteral("L'OREAL \"A\""));
    EXPECT_EQ(found->stock.NomeDown, QStringLiteral("OR.PA"));
    EXPECT_EQ(found->index.id, index);
    EXPECT_EQ(found->index.NomeDown, QStringLiteral("^TST"));
    EXPECT_EQ(found->index.NomePadre, QStringLiteral("TEST INDEX"));

    EXPECT_FALSE(archivio.StockWithIndex(QStringLiteral("Germany"), orphan));
    EXPECT_FALSE(archivio.StockWithIndex(QStringLiteral("Germany"), deletedIndex));
    EXPECT_FALSE(archivio.StockWithIndex(QStringLiteral("Germany"), 123456));
    EXPECT_FALSE(archivio.StockWithIndex(QStringLiteral("Narnia"), withIndex));

    // the joined columns that both tables hold come back named by their table
    QSqlQuery q = RunSql(archivio.database(), *TArchivio::StockWithIndexQuery(QStringLiteral("germany")), {withIndex});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().value(QStringLiteral("Germany.NomeDown")).toString(), QStringLiteral("OR.PA"));
    EXPECT_EQ(q.record().value(QStringLiteral("GermanyPadre.NomeDown")).toString(), QStringLiteral("^TST"));
    EXPECT_EQ(q.record().value(QStringLiteral("NomePadre")).toString(), QStringLiteral("TEST INDEX"));
}

TEST(TArchivio, RowsAreWrittenByIdAndNamesWithQuotesAreFound)
{
    TestRoot root;
    TArchivio archivio;
    archivio.BindCountry(QStringLiteral("France"));
    const int id = archivio.AppendStock({0, QStringLiteral("L'OREAL"), QStringLiteral("OR.PA"), 0, 1, 1.5, QDate(2024, 1, 2)});
    StockRow row = *archivio.stock(id);
    EXPECT_EQ(row.UltimoStorico, QDate(2024, 1, 2));
    EXPECT_EQ(row.Variazione, 1.5);
    archivio.SetUltimoStorico(id, {});
    archivio.SetVariazione(id, -2.25);
    row = *archivio.stock(id);
    EXPECT_FALSE(row.UltimoStorico.isValid());
    EXPECT_EQ(row.Variazione, -2.25);
    row.NomeAzione = QStringLiteral("\"A\"");
    archivio.UpdateStock(row);
    QSqlQuery q = RunSql(archivio.database(), QStringLiteral("SELECT id FROM France WHERE NomeAzione=?"), {QStringLiteral("\"a\"")});
    ASSERT_TRUE(q.next()) << "names compare without regard to case";
    EXPECT_EQ(q.value(0).toInt(), id);
    archivio.DeleteStock(id);
    EXPECT_FALSE(archivio.stock(id));
    // a name longer than its column is refused, never cut
    EXPECT_THROW(archivio.AppendStock({0, QString(71, QLatin1Char('x')), QStringLiteral("X"), 0, 1, {}, {}}), StoreError);
}

TEST(SanitizeFileName, RemovesOnlyTheNineForbiddenCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"AB/CD: E", "ABCD E"},
        {"XY?Z", "XYZ"},
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"Banca Popolare di Sondrio S.p.A. (BPSO) - 1,5% & co.", "Banca Popolare di Sondrio S.p.A. (BPSO) - 1,5% & co."},
        {"L'OREAL", "L'OREAL"},
        {"?*:", ""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(SanitizeFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
