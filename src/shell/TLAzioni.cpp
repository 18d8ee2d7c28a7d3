#include "TLAzioni.h"

#include "StoredColor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

void layoutCaption(QTextDocument &doc, const QStyleOptionViewItem &option, const QString &caption)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(1);
    // the default colour of every node; a stock's FONT colour overrides it
    doc.setDefaultStyleSheet(QStringLiteral("body { color: #000080; white-space: pre; }"));
    doc.setHtml(QStringLiteral("<body>") + caption + QStringLiteral("</body>"));
}

} // namespace

QString RichTextDelegate::markup(const QModelIndex &index)
{
    const QString caption = index.data(Qt::DisplayRole).toString();
    // an index named "CAC <40>" must show as written, not lose its end to a tag
    return index.data(kIdRole).toInt() > 0 ? caption : caption.toHtmlEscaped();
}

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString caption = markup(index);
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextDocument doc;
    layoutCaption(doc, opt, caption);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    doc.setTextWidth(textRect.width());
    painter->save();
    painter->translate(textRect.topLeft());
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    QAbstractTextDocumentLayout::PaintContext context;
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    layoutCaption(doc, opt, markup(index));
    return QSize(static_cast<int>(doc.idealWidth()) + 8, qMax(16, static_cast<int>(doc.size().height())));
}

TLAzioni::TLAzioni(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TLAzioni"));
    setHeaderHidden(true);
    setIndentation(19);
    setItemDelegate(new RichTextDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TLAzioni::fill(const QList<CountryEntry> &countries, int colAzioniUp, int colAzioniDown)
{
    clear();
    for (const CountryEntry &country : countries) {
        auto *countryItem = new QTreeWidgetItem(this, {country.name});
        countryItem->setData(0, kIdRole, 0);
        for (const IndexEntry &index : country.indices) {
            auto *indexItem = new QTreeWidgetItem(countryItem, {index.name});
            indexItem->setData(0, kIdRole, 0);
            for (const StockEntry &stock : index.stocks) {
                auto *stockItem = new QTreeWidgetItem(
                    indexItem, {StockNodeCaption(stock.change, stock.held, stock.name, colAzioniUp, colAzioniDown)});
                stockItem->setData(0, kIdRole, stock.id);
            }
        }
    }
    expandAll();
}

void TLAzioni::setBackground(int colSfondoAzioni)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, ColorFromStored(colSfondoAzioni));
    setPalette(p);
}

QString TLAzioni::countryOf(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    if (!item->parent())
        return item->text(0);
    if (item->parent()->parent())
        return item->parent()->parent()->text(0);
    return item->parent()->text(0);
}

int TLAzioni::stockIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kIdRole).toInt() : 0;
}

QString TLAzioni::captionOf(const QTreeWidgetItem *item)
{
    return item ? item->text(0) : QString();
}
