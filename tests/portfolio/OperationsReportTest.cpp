/*
 * Tests the report of closed and open operations: the order of the rows, the masking of operations
 * still held, the colour of the gain, the number formats and the placing of bands on pages. It
 * then checks the PDF that the TSOperazioni preview saves and that PaintOperationsReport paints.
 * The PDF is read back through the pdftotext and pdftoppm programs whose paths the TAVREL_ macros
 * give. ReportPortfolio gives each PDF test an empty portfolio file of its own, filled by SQL
 * inserts into Operazioni and Portafoglio.
 */
#include "OperationsReport.h"
#include "DMProgetto.h"
#include "DialogScript.h"
#include "FileDialogs.h"
#include "OperationsReportPainter.h"
#include "SqlUtil.h"
#include "StmpOperazioni.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QFileDialog>
#include <QImage>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// day(0) is 1 March 2024; day(4) is 5 March and day(35) is 5 April, since March has 31 days.
QDate day(int n)
{
    return QDate(2024, 3, 1).addDays(n);
}

// An invalid sale date marks an operation still open.
OperazioneRow operation(int id, QDate bought, QDate sold = {})
{
    OperazioneRow op;
    op.id = id;
    op.DataAcquisto = bought;
    op.DataVendita = sold;
    return op;
}

QList<int> ids(const QList<OperazioneRow> &rows)
{
    QList<int> out;
    for (const OperazioneRow &r : rows)
        out << r.id;
    return out;
}

// An empty portfolio file of its own, filled by the test.
class ReportPortfolio
{
public:
    // The file is created in the root first, then opened; the tests reach its database through
    // progetto().
    ReportPortfolio()
    {
        m_root.addPortfolioFile(QStringLiteral("1.por"));
        m_progetto.OpenPortfolio(QStringLiteral("1.por"));
    }

    const TProgetto &progetto() const { return m_progetto; }
    QString file(const QString &name) const { return m_root.file(name); }

    // An unsold operation stores a NULL sale price; the returned id is what hold() links a
    // portfolio row to.
    int addOperation(
        const QString &name, QDate bought, QDate sold, double buy, double sell, int quantity)
    {
        QSqlQuery q = RunSql(m_progetto.database(),
            QStringLiteral("INSERT INTO Operazioni (DataAcquisto, ValutaAcquisto, DataVendita, "
                           "ValutaVendita, Quantita, NomeAzione, NomeIndice, NomeNAzione, "
                           "Id_Azione) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            { SqlDate(bought), buy, SqlDate(sold), sold.isValid() ? QVariant(sell) : QVariant(),
                quantity, name, QStringLiteral("MIB30"), QStringLiteral("Italia") });
        return q.lastInsertId().toInt();
    }

    // the stock an operation bought, still held
    void hold(int operationId)
    {
        PortafoglioRow row;
        row.Nazione = QStringLiteral("Italia");
        row.id_Azione = operationId;
        row.Acquistate = true;
        row.id_Trans = operationId;
        m_progetto.AppendPortafoglio(row);
    }

private:
    TestRoot m_root;
    TProgetto m_progetto;
};

// the text of each page of a PDF file
QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(
        QStringLiteral(TAVREL_PDFTOTEXT), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    // Waits up to 30 seconds; a failure and its error text show in the test output.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // the PDF may set "ff" as one ligature glyph
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC)
                            .split(QLatin1Char('\f'));
    // The text ends with a form feed, which leaves an empty last piece; that piece is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// the first page of a PDF file as a picture at 72 dots an inch
QImage pdfPicture(const QString &file)
{
    // With -singlefile the picture is written to the stem plus ".png", which is the file read back
    // below.
    const QString stem = file + QStringLiteral(".page");
    QProcess p;
    p.start(QStringLiteral(TAVREL_PDFTOPPM),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
            QStringLiteral("-png"), file, stem });
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QImage(stem + QStringLiteral(".png"));
}

// a title caption with its value beside it
QRegularExpression captionAndValue(int caption, const QString &value)
{
    // Matches the caption, one or more spaces, the value, and then a space or the end of the line.
    // The caption "0" therefore matches neither "0.00" nor "10"; the multiline option makes $
    // match at each line end.
    return QRegularExpression(QRegularExpression::escape(Str(caption)) + QStringLiteral(" +")
            + QRegularExpression::escape(value) + QStringLiteral("( |$)"),
        QRegularExpression::MultilineOption);
}

} // namespace

// Open operations come first, ordered by purchase date. Sold ones follow, ordered by sale date and
// then by purchase date, and ties keep their input order.
TEST(ReportOrder, OpenOperationsFirstThenBySaleDateThenByPurchaseDate)
{
    struct Case
    {
        const char *what;
        QList<OperazioneRow> rows;
        QList<int> order;
    };
    // First case: 2 is open, so it leads; 3 was sold on day 2 and 1 on day 5, which gives 2, 3, 1.
    const Case cases[] = {
        { "open ones first, however late bought",
            { operation(1, day(0), day(5)), operation(2, day(9)), operation(3, day(1), day(2)) },
            { 2, 3, 1 } },
        { "the open ones among themselves by purchase date",
            { operation(1, day(4)), operation(2, day(3)), operation(3, day(0), day(1)) },
            { 2, 1, 3 } },
        { "one sale date: by purchase date",
            { operation(1, day(3), day(8)), operation(2, day(1), day(8)),
                operation(3, day(2), day(6)) },
            { 3, 2, 1 } },
        { "by sale date before purchase date",
            { operation(1, day(0), day(9)), operation(2, day(5), day(6)) }, { 2, 1 } },
        { "rows alike keep their order",
            { operation(3, day(1), day(4)), operation(1, day(1), day(4)),
                operation(2, day(1), day(4)) },
            { 3, 1, 2 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(ReportOrder(c.rows)), c.order) << c.what;
}

// An operation is masked only when a portfolio row that is still bought names it in id_Trans. The
// sale fields then print as underscores and the gain stays black.
TEST(OperationsReport, AnOperationWhoseStockIsStillHeldIsMasked)
{
    OperazioneRow op = operation(7, day(0));
    op.NomeAzione = QStringLiteral("ENEL");
    op.Quantita = 100;
    op.ValutaAcquisto = 5;
    const auto held = [](int idTrans, bool acquistate) {
        PortafoglioRow r;
        r.id_Trans = idTrans;
        r.Acquistate = acquistate;
        return r;
    };
    struct Case
    {
        const char *what;
        QList<PortafoglioRow> portafoglio;
        bool masked;
    };
    const Case cases[] = {
        { "held by the row it opened", { held(3, true), held(7, true) }, true },
        { "the row was sold since", { held(7, false) }, false },
        { "the row holds another operation", { held(8, true) }, false },
        { "no row at all", {}, false },
    };
    const QLocale c = QLocale::c();
    for (const Case &k : cases) {
        // The band for the one open operation, built against each portfolio in turn.
        const OperationsReport report = BuildOperationsReport({ op }, k.portafoglio, c);
        ASSERT_EQ(report.bands.size(), 1);
        const ReportBand &b = report.bands.first();
        const QString nine = QStringLiteral("_________");
        // the purchase side prints either way
        EXPECT_EQ(b.DataAcquisto, QStringLiteral("01/03/2024")) << k.what;
        EXPECT_EQ(b.InvAcquisto, QStringLiteral("500.00")) << k.what;
        const QStringList sale = { b.ValutaVendita, b.QuantitaVendita, b.InvVendita, b.Guadagno };
        if (k.masked) {
            EXPECT_EQ(b.DataVendita, QStringLiteral("__/__/____")) << k.what;
            EXPECT_EQ(sale, QStringList(4, nine)) << k.what;
            EXPECT_EQ(b.gainColour, QColor(Qt::black)) << k.what;
        } else {
            // an open operation the portfolio no longer holds prints what it has
            EXPECT_EQ(b.DataVendita, QString()) << k.what;
            // The unsold operation reads as a sale of 100 shares at 0, so the gain is 100 x (0 -
            // 5) = -500.
            EXPECT_EQ(sale,
                (QStringList { QStringLiteral("0.00"), QStringLiteral("100"),
                    QStringLiteral("0.00"), QStringLiteral("-500.00") }))
                << k.what;
            EXPECT_EQ(b.gainColour, QColor(Qt::red)) << k.what;
        }
    }
}

// The colour is read from the printed text in the given locale: below zero is red, above zero dark
// green. Zero, "-0", an empty text and the mask are black.
TEST(OperationsReport, TheGainIsColouredByItsPrintedValue)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    struct Case
    {
        const char *text;
        QColor colour;
    };
    const Case cases[] = {
        { "-0,5", Qt::red },
        { "-120", Qt::red },
        { "0,01", Qt::darkGreen },
        { "300", Qt::darkGreen },
        { "0", Qt::black },
        { "-0", Qt::black },
        { "", Qt::black },
        { "_________", Qt::black },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GainColour(QString::fromUtf8(c.text), it), c.colour) << c.text;

    // through a band: a loss, a profit and a break-even
    struct Sale
    {
        double sell;
        QColor colour;
    };
    // Four shares bought at 10: selling at 9.5 gives -2, at 10.25 gives 1, and at 10 gives 0.
    for (const Sale &s :
        { Sale { 9.5, Qt::red }, Sale { 10.25, Qt::darkGreen }, Sale { 10, Qt::black } }) {
        OperazioneRow op = operation(1, day(0), day(3));
        op.Quantita = 4;
        op.ValutaAcquisto = 10;
        op.ValutaVendita = s.sell;
        EXPECT_EQ(MakeReportBand(op, false, it).gainColour, s.colour) << s.sell;
    }
}

// Amounts print in cents, with the locale's grouping and decimal comma. Prices print with at least
// two decimals and at most four, and quantities as plain counts.
TEST(OperationsReport, MoneyPrintsInCentsAndPricesInFourDecimalsInTheUsersFormat)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    OperazioneRow op = operation(1, day(4), day(35));
    op.NomeAzione = QStringLiteral("ENEL");
    op.NomeNAzione = QStringLiteral("Italia");
    op.NomeIndice = QStringLiteral("MIB30");
    op.Quantita = 3000;
    op.ValutaAcquisto = 0.1;
    op.ValutaVendita = 2.5;
    const ReportBand b = MakeReportBand(op, false, it);
    EXPECT_EQ(b.DataAcquisto, QStringLiteral("05/03/2024"));
    EXPECT_EQ(b.DataVendita, QStringLiteral("05/04/2024"));
    EXPECT_EQ(b.ValutaAcquisto, QStringLiteral("0,10"));
    EXPECT_EQ(b.QuantitaAcquisto, QStringLiteral("3000")) << "a count of shares, not money";
    EXPECT_EQ(b.QuantitaVendita, QStringLiteral("3000"));
    // 3000 x 0.1 is not exactly 300 in binary: in cents it is
    EXPECT_EQ(b.InvAcquisto, QStringLiteral("300,00"));
    EXPECT_EQ(b.ValutaVendita, QStringLiteral("2,50"));
    // 3000 x 2.5 = 7500 sold, and 7500 - 300 = 7200 gained.
    EXPECT_EQ(b.InvVendita, QStringLiteral("7.500,00"));
    EXPECT_EQ(b.Guadagno, QStringLiteral("7.200,00"));
    EXPECT_EQ(b.gainColour, QColor(Qt::darkGreen)) << "read back with its separators";
    EXPECT_EQ(b.NomeIndice, QStringLiteral("MIB30"));

    op.Quantita = 3;
    EXPECT_EQ(MakeReportBand(op, false, it).InvAcquisto, QStringLiteral("0,30"));
    // A negative quantity turns the sign of the gain: -10 x (3 - 2.5) = -5.
    op.Quantita = -10; // a disposal
    op.ValutaAcquisto = 2.5;
    op.ValutaVendita = 3;
    EXPECT_EQ(MakeReportBand(op, false, it).Guadagno, QStringLiteral("-5,00"));
    // no binary noise: 10 x (852.4 - 774.91) is -774.900000000001 in binary
    op.Quantita = 10;
    op.ValutaAcquisto = 852.4;
    op.ValutaVendita = 774.91;
    EXPECT_EQ(MakeReportBand(op, false, it).Guadagno, QStringLiteral("-774,90"));
    EXPECT_EQ(MakeReportBand(op, false, it).ValutaAcquisto, QStringLiteral("852,40"));
    // 1000000 x 210.582562324 = 210582562.324, printed to the cent; the price is cut to four
    // decimals, 210,5826.
    op.Quantita = 1000000;
    op.ValutaAcquisto = 210.582562324;
    EXPECT_EQ(MakeReportBand(op, false, it).InvAcquisto, QStringLiteral("210.582.562,32"));
    EXPECT_EQ(MakeReportBand(op, false, it).ValutaAcquisto, QStringLiteral("210,5826"));
}

// Bands go below the title on the first page and start a new page when they no longer fit. With a
// page of 277, a title of 65.1 and bands of 52.1, four bands end at 65.1 + 4 x 52.1 = 273.5. A
// fifth would end at 325.6, so it moves to page 1 at the top; a later page holds five, 260.5, but
// not six, 312.6.
TEST(PlaceBands, ABandThatNoLongerFitsStartsTheNextPage)
{
    struct Case
    {
        const char *what;
        int count;
        double page;
        double title;
        double band;
        QList<BandPlace> places;
    };
    // The two bands of 52.1 fill exactly 104.2, so a band that ends on the foot still fits. A
    // title of 60 plus one band of 52.1 comes to 112.1, which is more than 100.
    const Case cases[] = {
        { "none", 0, 277, 65.1, 52.1, {} },
        { "four under the title, the fifth on a page of its own", 5, 277, 65.1, 52.1,
            { { 0, 65.1 }, { 0, 117.2 }, { 0, 169.3 }, { 0, 221.4 }, { 1, 0 } } },
        { "later pages hold five", 10, 277, 65.1, 52.1,
            { { 0, 65.1 }, { 0, 117.2 }, { 0, 169.3 }, { 0, 221.4 }, { 1, 0 }, { 1, 52.1 },
                { 1, 104.2 }, { 1, 156.3 }, { 1, 208.4 }, { 2, 0 } } },
        { "a band that ends right at the foot still fits", 3, 104.2, 0, 52.1,
            { { 0, 0 }, { 0, 52.1 }, { 1, 0 } } },
        { "a title that leaves no room", 1, 100, 60, 52.1, { { 1, 0 } } },
    };
    for (const Case &c : cases) {
        const QList<BandPlace> got = PlaceBands(c.count, c.page, c.title, c.band);
        ASSERT_EQ(got.size(), c.places.size()) << c.what;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].page, c.places[i].page) << c.what << " band " << i;
            // The tops are sums of tenths, which are not exact in binary, hence the tolerance.
            EXPECT_NEAR(got[i].top, c.places[i].top, 1e-9) << c.what << " band " << i;
        }
    }
}

TEST(OperationsReportPdf, PrintsTheTitleOneBandPerOperationAndTheMasks)
{
    // FIAT is open and held, so it prints first and masked. ENI, sold on day 15, comes before
    // ENEL, sold on day 20.
    ReportPortfolio f;
    f.addOperation(QStringLiteral("ENEL"), day(0), day(20), 5, 6, 100);
    const int open = f.addOperation(QStringLiteral("FIAT"), day(10), {}, 12.5, 0, 40);
    f.addOperation(QStringLiteral("ENI"), day(1), day(15), 20, 18, 10);
    f.hold(open);

    const OperationsReport report = ReadOperationsReport(f.progetto(), QLocale::c());
    ASSERT_EQ(report.bands.size(), 3);
    EXPECT_EQ(report.bands[0].NomeAzione, QStringLiteral("FIAT")) << "the open one first";
    EXPECT_EQ(report.bands[1].NomeAzione, QStringLiteral("ENI"));

    const QString pdf = f.file(QStringLiteral("report.pdf"));
    ASSERT_TRUE(TSOperazioni(report).saveAsPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages.first();
    for (int n : { 146, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182 })
        EXPECT_TRUE(text.contains(Str(n))) << n;
    // the open operation counts in no statistic
    const QStringList values = { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
        QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("100.00"),
        QStringLiteral("-20.00"), QStringLiteral("100.00"), QStringLiteral("-20.00") };
    for (int i = 0; i < values.size(); ++i)
        EXPECT_TRUE(text.contains(captionAndValue(174 + i, values[i]))) << 174 + i;

    EXPECT_EQ(text.count(Str(147)), 3) << "one band per operation";
    EXPECT_EQ(text.count(StrColon(158)), 3);
    EXPECT_LT(text.indexOf(QStringLiteral("FIAT")), text.indexOf(QStringLiteral("ENI")));
    EXPECT_LT(text.indexOf(QStringLiteral("ENI")), text.indexOf(QStringLiteral("ENEL")));
    // The held FIAT band is the only masked one.
    EXPECT_EQ(text.count(QStringLiteral("__/__/____")), 1);
    EXPECT_EQ(text.count(QStringLiteral("_________")), 4) << "sale price, quantity, total, gain";
    // In order: ENEL's purchase and sale dates (day 0 and day 20), its 100 x 5 and 100 x 6, ENI's
    // loss, and FIAT's purchase on day 10.
    for (const char *value : { "01/03/2024", "21/03/2024", "500", "600", "-20", "11/03/2024" })
        EXPECT_TRUE(text.contains(QString::fromLatin1(value))) << value;
}

TEST(OperationsReportPdf, APortfolioWithoutOperationsPrintsTheTitleWithZerosAndNoBand)
{
    ReportPortfolio f;
    const OperationsReport report = ReadOperationsReport(f.progetto(), QLocale::c());
    EXPECT_TRUE(report.bands.isEmpty());
    const QString pdf = f.file(QStringLiteral("report.pdf"));
    ASSERT_TRUE(TSOperazioni(report).saveAsPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(Str(146)));
    // counts and shares 0, amounts 0.00
    for (int n = 174; n <= 182; ++n)
        EXPECT_TRUE(pages[0].contains(captionAndValue(n, QString::fromLatin1(n < 179 ? "0" : "0.00"))))
            << n;
    EXPECT_FALSE(pages[0].contains(Str(147)));
    EXPECT_FALSE(pages[0].contains(StrColon(158)));
}

TEST(OperationsReportPdf, BandsThatDoNotFitStartTheNextPageAndTheTitleStaysOnTheFirst)
{
    ReportPortfolio f;
    // Six bands split as in PlaceBands: four under the title, then two. The last two sale dates,
    // STOCK4 and STOCK5, sort onto the second page.
    for (int i = 0; i < 6; ++i)
        f.addOperation(QStringLiteral("STOCK%1").arg(i), day(i), day(30 + i), 1, 2, 10);
    const QString pdf = f.file(QStringLiteral("report.pdf"));
    ASSERT_TRUE(TSOperazioni(ReadOperationsReport(f.progetto(), QLocale::c())).saveAsPdf(pdf));

    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(Str(146)));
    EXPECT_FALSE(pages[1].contains(Str(146))) << "the title prints once";
    EXPECT_FALSE(pages[1].contains(Str(173)));
    const QList<int> bands = { 4, 2 };
    for (int p = 0; p < 2; ++p) {
        // each band that starts on a page ends there
        EXPECT_EQ(pages[p].count(Str(147)), bands[p]) << p;
        EXPECT_EQ(pages[p].count(StrColon(158)), bands[p]) << p;
        EXPECT_EQ(pages[p].count(StrColon(154)), bands[p]) << p;
    }
    EXPECT_TRUE(pages[1].contains(QStringLiteral("STOCK4")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("STOCK5")));
}

TEST(OperationsReportPdf, ALandscapePagePickedInThePreviewHoldsFewerBands)
{
    ReportPortfolio f;
    for (int i = 0; i < 6; ++i)
        f.addOperation(QStringLiteral("STOCK%1").arg(i), day(i), day(30 + i), 1, 2, 10);
    const QString pdf = f.file(QStringLiteral("landscape.pdf"));
    {
        QPdfWriter writer(pdf);
        QPageLayout layout = ReportPageLayout();
        layout.setOrientation(QPageLayout::Landscape);
        writer.setPageLayout(layout);
        ASSERT_TRUE(
            PaintOperationsReport(writer, ReadOperationsReport(f.progetto(), QLocale::c())));
    }
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    // 190 mm of height: two bands under the title, then three a page
    const QList<int> bands = { 2, 3, 1 };
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pages[p].count(Str(147)), bands[p]) << p;
        EXPECT_EQ(pages[p].count(StrColon(158)), bands[p]) << p;
    }
}

// The preview opens maximised on A4 portrait with 10 mm margins, and its save button writes the
// same pages as a PDF. The file dialog first opens in the documents start folder and afterwards in
// the folder used last. A failed write is reported with the path and a reason, and a cancel writes
// and says nothing.
TEST(TSOperazioni, PreviewsTheReportPagesAndSavesTheSameAsPdf)
{
    ReportPortfolio f;
    for (int i = 0; i < 6; ++i)
        f.addOperation(QStringLiteral("STOCK%1").arg(i), day(i), day(30 + i), 1, 2, 10);
    TSOperazioni preview(ReadOperationsReport(f.progetto(), QLocale::c()));
    EXPECT_EQ(preview.windowTitle(), StrPlain(28));
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(preview.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(preview.printer()->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(preview.printer()->pageLayout().margins(QPageLayout::Millimeter),
        QMarginsF(10, 10, 10, 10));
    preview.show();
    auto *pages = preview.findChild<QPrintPreviewWidget *>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageCount(), 2);

    // the button asks for the file and writes the pages there
    EXPECT_EQ(preview.ASalvaPdf()->text(), Str(256));
    const QString pdf = f.file(QStringLiteral("saved"));
    DialogScript script;
    // Cleared so that the first dialog must start in SaveStartFolder, not in a folder left by an
    // earlier test.
    LastSaveFolder().clear();
    script.onModal = [&](QDialog &d) {
        auto &dialog = dynamic_cast<QFileDialog &>(d);
        EXPECT_EQ(dialog.windowTitle(), Str(256));
        // the documents folder, not the program's working folder
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(SaveStartFolder()).absolutePath());
        EXPECT_NE(dialog.directory().absolutePath(), QDir::currentPath());
        EXPECT_EQ(dialog.nameFilters(), QStringList { QStringLiteral("PDF (*.pdf)") });
        dialog.selectFile(pdf);
        return int(QDialog::Accepted);
    };
    preview.ASalvaPdf()->trigger();
    // The file was chosen without an extension, so it is written with ".pdf" added.
    const QStringList saved = pdfPages(pdf + QStringLiteral(".pdf"));
    ASSERT_EQ(saved.size(), 2) << "the name gets its extension";
    EXPECT_TRUE(saved[1].contains(QStringLiteral("STOCK5")));
    EXPECT_TRUE(script.messages.isEmpty());

    // a file that cannot be written is reported, not passed over
    script.onModal = [&](QDialog &d) {
        auto &dialog = dynamic_cast<QFileDialog &>(d);
        EXPECT_EQ(dialog.directory().absolutePath(), QFileInfo(pdf).absolutePath())
            << "the folder used last";
        // The folders do not exist, so writing this file fails.
        dialog.selectFile(f.file(QStringLiteral("missing/folder/x.pdf")));
        return int(QDialog::Accepted);
    };
    preview.ASalvaPdf()->trigger();
    ASSERT_EQ(script.messages.size(), 1);
    // that the file could not be written, and why
    EXPECT_EQ(script.messages.first(),
        Str(305).arg(f.file(QStringLiteral("missing/folder/x.pdf"))) + QLatin1Char('\n') + Str(306));

    // cancelled: nothing written, nothing said
    script.onModal = [](QDialog &) { return int(QDialog::Rejected); };
    preview.ASalvaPdf()->trigger();
    EXPECT_EQ(script.messages.size(), 1);
}

// A stock and an index whose names are longer than their band: the right margin stays blank.
TEST(OperationsReportPdf, LongNamesStayWithinTheBand)
{
    ReportPortfolio f;
    const QString longName = QStringLiteral(
        "SOCIETA INTERNAZIONALE DI PARTECIPAZIONI INDUSTRIALI E FINANZIARIE ORDINARIE");
    const int id = f.addOperation(longName, day(0), day(20), 5, 6, 100);
    RunSql(f.progetto().database(), QStringLiteral("UPDATE Operazioni SET NomeIndice = ? WHERE id = ?"),
        { QStringLiteral("INDICE GENERALE DELLE SOCIETA QUOTATE NEL MERCATO TELEMATICO"), id });
    const QString pdf = f.file(QStringLiteral("report.pdf"));
    ASSERT_TRUE(TSOperazioni(ReadOperationsReport(f.progetto(), QLocale::c())).saveAsPdf(pdf));

    const QImage page = pdfPicture(pdf);
    ASSERT_FALSE(page.isNull());
    const double dotsPerMm = 72 / 25.4;
    // The right margin's left edge converted to pixels at 72 dots an inch, rounded up with one
    // pixel more, so that a letter's edge that only touches the boundary is not counted.
    const int marginStart = int(std::ceil((ReportPage::Margin + ReportPage::Width) * dotsPerMm)) + 1;
    ASSERT_LT(marginStart, page.width());
    int marked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = marginStart; x < page.width(); ++x)
            marked += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_EQ(marked, 0) << "pixels printed in the right margin";
    // the name is still there, cut short
    EXPECT_TRUE(pdfPages(pdf).first().contains(QStringLiteral("SOCIETA INTERNAZIONALE")));
}
