#include "OperationsReportPainter.h"

#include "ULinguaggi.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Row tops, columns and sizes of the bands, in millimetres from the band's top left.
constexpr double kRowHeight = 6;

// title band
constexpr double kTitleTop = 2.1;
constexpr double kSubtitleTop = 14.8;
constexpr double kTitleLeftValue = 64.6;
constexpr double kTitleRightCaption = 95;
constexpr double kTitleRightValue = 159.3;

// detail band
constexpr double kNameTop = 2.1;
constexpr double kPlaceTop = 8.5;
constexpr double kDateTop = 17.7;
constexpr double kPriceTop = 24.1;
constexpr double kQuantityTop = 30.4;
constexpr double kRuleTop = 36.0;
constexpr double kInvestmentTop = 36.8;
constexpr double kStripTop = 44.5;
constexpr double kStripHeight = 7.1;
constexpr double kGainTop = 46.0;
constexpr double kRuleWidth = 57.4;
constexpr double kLeftValue = 37;
constexpr double kRightCaption = 95;
constexpr double kRightValue = 132;
constexpr double kCaptionGap = 1;

constexpr double kNormalPoints = 9;
constexpr double kLargerPoints = 11;
constexpr double kSubtitlePoints = 12;
constexpr double kTitlePoints = 16;

// Draws in millimetres on a device that counts in its own dots, text in points.
class MmCanvas
{
public:
    explicit MmCanvas(QPainter &painter)
        : m_painter(painter)
        , m_dotsPerMm(painter.device()->logicalDpiX() / 25.4)
    { }

    void setOrigin(double topMm) { m_top = topMm; }

    QRectF rect(double x, double y, double w, double h) const
    {
        return { x * m_dotsPerMm, (m_top + y) * m_dotsPerMm, w * m_dotsPerMm, h * m_dotsPerMm };
    }

    void text(double x, double y, double w, Qt::Alignment align, const QString &text, double points,
        bool bold, const QColor &colour = Qt::black, bool elide = false)
    {
        QFont font = m_painter.font();
        font.setPointSizeF(points);
        font.setBold(bold);
        m_painter.setFont(font);
        m_painter.setPen(colour);
        const QRectF box = rect(x, y, w, kRowHeight);
        // a number longer than its box runs over rather than losing digits; a name is cut short
        // with an ellipsis, since past its box lies the margin or the edge of the page
        const QString shown = elide
            ? QFontMetricsF(font, m_painter.device()).elidedText(text, Qt::ElideRight, box.width())
            : text;
        m_painter.drawText(box, int(align | Qt::AlignTop) | Qt::TextDontClip, shown);
    }

    // a bold caption ending just before its value's column
    void caption(
        double left, double valueLeft, double y, const QString &text, double points = kNormalPoints)
    {
        this->text(left, y, valueLeft - kCaptionGap - left, Qt::AlignRight, text, points, true);
    }

    void value(double left, double right, double y, const QString &text,
        double points = kNormalPoints, bool bold = false, const QColor &colour = Qt::black)
    {
        this->text(left, y, right - left, Qt::AlignLeft, text, points, bold, colour);
    }

    // a stock's, country's or index's name, no wider than from left to right
    void name(double left, double right, double y, const QString &text,
        double points = kNormalPoints, bool bold = false)
    {
        this->text(left, y, right - left, Qt::AlignLeft, text, points, bold, Qt::black, true);
    }

    void rule(double x, double y, double w)
    {
        m_painter.setPen(QPen(Qt::black, 0.2 * m_dotsPerMm));
        m_painter.drawLine(rect(x, y, w, 0).topLeft(), rect(x, y, w, 0).topRight());
    }

    void fill(double x, double y, double w, double h, const QColor &colour)
    {
        m_painter.fillRect(rect(x, y, w, h), colour);
    }

private:
    QPainter &m_painter;
    double m_dotsPerMm;
    double m_top = 0;
};

void paintTitle(MmCanvas &c, const OperationStatsTexts &v)
{
    using namespace ReportPage;
    c.text(0, kTitleTop, Width, Qt::AlignHCenter, Str(146), kTitlePoints, true);
    c.text(0, kSubtitleTop, Width, Qt::AlignHCenter, Str(173), kSubtitlePoints, true);

    struct Statistic
    {
        int caption = -1; // none: nothing in that column
        const QString *value = nullptr;
    };
    struct Row
    {
        double top;
        Statistic left;
        Statistic right;
    };
    const Row rows[] = {
        { 24.1, { 174, &v.count }, {} },
        { 30.4, { 175, &v.positives }, { 176, &v.negatives } },
        { 36.8, { 177, &v.positivePercent }, { 178, &v.negativePercent } },
        { 43.1, { 179, &v.totalPositive }, { 180, &v.totalNegative } },
        { 49.5, { 181, &v.averageGain }, { 182, &v.averageLoss } },
    };
    for (const Row &row : rows) {
        if (row.left.value) {
            c.caption(0, kTitleLeftValue, row.top, Str(row.left.caption));
            c.value(kTitleLeftValue, kTitleRightCaption, row.top, *row.left.value);
        }
        if (row.right.value) {
            c.caption(kTitleRightCaption, kTitleRightValue, row.top, Str(row.right.caption));
            c.value(kTitleRightValue, Width, row.top, *row.right.value);
        }
    }
}

void paintBand(MmCanvas &c, const ReportBand &b)
{
    using namespace ReportPage;
    c.fill(0, kStripTop, Width, kStripHeight, QColor(224, 224, 224));
    c.rule(kLeftValue, kRuleTop, kRuleWidth);
    c.rule(kRightValue, kRuleTop, kRuleWidth);

    c.caption(0, kLeftValue, kNameTop, Str(147), kLargerPoints);
    c.name(kLeftValue, Width, kNameTop, b.NomeAzione, kLargerPoints, true);
    c.caption(0, kLeftValue, kPlaceTop, Str(148));
    c.name(kLeftValue, kRightCaption - kCaptionGap, kPlaceTop, b.NomeNAzione);
    c.caption(kRightCaption, kRightValue, kPlaceTop, Str(149));
    c.name(kRightValue, Width, kPlaceTop, b.NomeIndice);

    struct Row
    {
        double top;
        int leftCaption;
        const QString &left;
        int rightCaption;
        const QString &right;
    };
    const Row rows[] = {
        { kDateTop, 150, b.DataAcquisto, 154, b.DataVendita },
        { kPriceTop, 151, b.ValutaAcquisto, 155, b.ValutaVendita },
        { kQuantityTop, 152, b.QuantitaAcquisto, 156, b.QuantitaVendita },
        { kInvestmentTop, 153, b.InvAcquisto, 157, b.InvVendita },
    };
    for (const Row &row : rows) {
        c.caption(0, kLeftValue, row.top, StrColon(row.leftCaption));
        c.value(kLeftValue, kRightCaption, row.top, row.left);
        c.caption(kRightCaption, kRightValue, row.top, StrColon(row.rightCaption));
        c.value(kRightValue, Width, row.top, row.right);
    }
    c.caption(0, kLeftValue, kGainTop, StrColon(158));
    c.value(kLeftValue, kRightCaption, kGainTop, b.Guadagno, kNormalPoints, true, b.gainColour);
}

} // namespace

QPageLayout ReportPageLayout()
{
    using namespace ReportPage;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Millimeter);
}

bool PaintOperationsReport(QPagedPaintDevice &device, const OperationsReport &report)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    MmCanvas canvas(painter);
    paintTitle(canvas, report.title);
    // a paper or orientation the user picked in the preview changes how many bands a page holds
    const double pageHeight = device.pageLayout().paintRect(QPageLayout::Millimeter).height();
    const QList<BandPlace> places = PlaceBands(int(report.bands.size()), pageHeight);
    int page = 0;
    for (int i = 0; i < report.bands.size(); ++i) {
        for (; page < places[i].page; ++page)
            device.newPage();
        canvas.setOrigin(places[i].top);
        paintBand(canvas, report.bands[i]);
    }
    return painter.end();
}
