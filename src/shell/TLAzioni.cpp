#include "TLAzioni.h"

#include "StoredColor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

void layoutCaption(QTextDocument &doc, const QStyleOptionViewItem &option, const QString &caption)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(1);
    // the default colour of every node; a stock's FONT colour overrides it
    doc.setDefaultStyleSheet(QStringLiteral("body { color: #000080; white-space: pre; }"));
    doc.setHtml(QStringLiteral("<body>") + caption + QStringLiteral("</body>"));
    if (option.state & QStyle::State_Selected) {
        // a selected node reads in the system's highlight colours, whatever its own colour
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(option.palette.color(QPalette::HighlightedText));
        all.mergeCharFormat(format);
    }
}

// what a screen reader says of a node: its caption without mark-up
QString plainCaption(const QString &markup, bool isStock)
{
    if (!isStock)
        return markup;
    QTextDocument doc;
    doc.setHtml(markup);
    return doc.toPlainText().simplified();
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
    // a caption is never cut: a narrow tree scrolls sideways
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TLAzioni::fill(const QList<CountryEntry> &countries, int colAzioniUp, int colAzioniDown)
{
    clear();
    for (const CountryEntry &country : countries) {
        auto *countryItem = new QTreeWidgetItem(this, {country.name});
        setNodeData(countryItem, 0);
        for (const IndexEntry &index : country.indices) {
            auto *indexItem = new QTreeWidgetItem(countryItem, {index.name});
            setNodeData(indexItem, 0);
            for (const StockEntry &stock : index.stocks) {
                auto *stockItem = new QTreeWidgetItem(
                    indexItem, {StockNodeCaption(stock.change, stock.held, stock.name, colAzioniUp, colAzioniDown)});
                setNodeData(stockItem, stock.id);
            }
        }
    }
    expandAll();
}

void TLAzioni::setNodeData(QTreeWidgetItem *item, int stockId)
{
    item->setData(0, kIdRole, stockId);
    const QString plain = plainCaption(item->text(0), stockId > 0);
    item->setData(0, Qt::AccessibleTextRole, plain);
    item->setData(0, Qt::AccessibleDescriptionRole, plain);
}

void TLAzioni::setStockCaption(QTreeWidgetItem *item, const QString &caption)
{
    item->setText(0, caption);
    setNodeData(item, stockIdOf(item));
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

TLAzioni::NodeKey TLAzioni::keyOf(const QTreeWidgetItem *item)
{
    NodeKey key;
    if (!item)
        return key;
    key.country = countryOf(item);
    key.stockId = stockIdOf(item);
    if (item->parent())
        key.index = item->parent()->parent() ? item->parent()->text(0) : item->text(0);
    return key;
}

QTreeWidgetItem *TLAzioni::nearest(const NodeKey &key) const
{
    QTreeWidgetItem *country = nullptr;
    for (int i = 0; i < topLevelItemCount() && !country; ++i) {
        if (topLevelItem(i)->text(0) == key.country)
            country = topLevelItem(i);
    }
    if (!country)
        return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    QTreeWidgetItem *index = nullptr;
    for (int i = 0; i < country->childCount(); ++i) {
        QTreeWidgetItem *candidate = country->child(i);
        // a stock that moved to another index is still the same stock
        for (int j = 0; j < candidate->childCount() && key.stockId > 0; ++j) {
            if (stockIdOf(candidate->child(j)) == key.stockId)
                return candidate->child(j);
        }
        if (!index && !key.index.isEmpty() && key.stockId <= 0 && candidate->text(0) == key.index)
            index = candidate;
    }
    return index ? index : country;
}

int TLAzioni::stockIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kIdRole).toInt() : 0;
}

QString TLAzioni::captionOf(const QTreeWidgetItem *item)
{
    return item ? item->text(0) : QString();
}

void TLAzioni::markFailing(const std::function<bool(const QString &country, int stockId)> &failing)
{
    const int side = iconSize().isValid() ? iconSize().height() : 16;
    const QIcon warning(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side > 0 ? side : 16));
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const int id = stockIdOf(*it);
        if (id > 0)
            (*it)->setIcon(0, failing(countryOf(*it), id) ? warning : QIcon());
    }
}
