#include "TLAzioni.h"

#include "ChartScaling.h"
#include "StoredColor.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <optional>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;
// the parts of a stock leaf's caption, beside its mark-up
constexpr int kColourRole = Qt::UserRole + 2;
constexpr int kHeldRole = Qt::UserRole + 3;
constexpr int kNameRole = Qt::UserRole + 4;
constexpr int kChangeRole = Qt::UserRole + 5;
constexpr int kMargin = 1; // around a caption
const QColor kGroupColour(0, 0, 128); // a country's or an index's caption

// a run of the caption in one weight
struct CaptionPart
{
    QString text;
    bool bold = false;
};

QList<CaptionPart> captionParts(const QModelIndex &index)
{
    if (index.data(kIdRole).toInt() <= 0)
        return {{index.data(Qt::DisplayRole).toString(), false}};
    // as the mark-up has it: the name and four spaces, bold when held, then the change
    return {{index.data(kNameRole).toString() + QStringLiteral("    "), index.data(kHeldRole).toBool()},
            {index.data(kChangeRole).toString(), false}};
}

QFont partFont(const QFont &font, const CaptionPart &part)
{
    QFont f = font;
    f.setBold(part.bold);
    return f;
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
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // the background, the selection, the icon and the focus as the style draws them
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // a selected node reads in the system's highlight colours, whatever its own colour
    const QColor colour = (opt.state & QStyle::State_Selected)
        ? opt.palette.color(QPalette::HighlightedText)
        : index.data(kIdRole).toInt() > 0 ? index.data(kColourRole).value<QColor>() : kGroupColour;
    painter->save();
    painter->setClipRect(textRect);
    painter->setPen(colour);
    QRect rest = textRect.adjusted(kMargin, 0, 0, 0);
    for (const CaptionPart &part : captionParts(index)) {
        const QFont font = partFont(opt.font, part);
        painter->setFont(font);
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part.text);
        rest.setLeft(rest.left() + textWidth(font, part.text));
    }
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    int width = 2 * kMargin + 8;
    for (const CaptionPart &part : captionParts(index))
        width += textWidth(partFont(opt.font, part), part.text);
    if (!opt.icon.isNull())
        width += opt.decorationSize.width() + 4;
    return QSize(width, qMax(16, QFontMetrics(opt.font).height() + 2 * kMargin));
}

int RichTextDelegate::textWidth(const QFont &font, const QString &text) const
{
    auto advances = std::find_if(m_advances.begin(), m_advances.end(),
                                 [&](const Advances &a) { return a.font == font; });
    if (advances == m_advances.end()) {
        // a tree uses two fonts, plain and bold; a change of font starts afresh
        if (m_advances.size() >= 4)
            m_advances.clear();
        advances = m_advances.insert(m_advances.end(), Advances{font, {}});
    }
    std::optional<QFontMetrics> metrics;
    int width = 0;
    for (const QChar c : text) {
        auto known = advances->of.constFind(c.unicode());
        if (known == advances->of.constEnd()) {
            if (!metrics)
                metrics.emplace(font);
            known = advances->of.insert(c.unicode(), metrics->horizontalAdvance(c));
        }
        width += *known;
    }
    return width;
}

TLAzioni::TLAzioni(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TLAzioni"));
    setHeaderHidden(true);
    setIndentation(19);
    setItemDelegate(new RichTextDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // every caption is one line of the same font: one node's height is every node's
    setUniformRowHeights(true);
    // a caption is never cut: a narrow tree scrolls sideways
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TLAzioni::fill(const QList<CountryEntry> &countries, int colAzioniUp, int colAzioniDown,
                    const std::function<bool(const QString &country, int stockId)> &failing)
{
    QIcon warning;
    if (failing) {
        const int side = iconSize().isValid() && iconSize().height() > 0 ? iconSize().height() : 16;
        warning = QIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side));
    }
    // every node is made and marked while no view watches it: a node changed inside a shown
    // tree makes the view measure the tree again
    QList<QTreeWidgetItem *> roots;
    roots.reserve(countries.size());
    for (const CountryEntry &country : countries) {
        auto *countryItem = new QTreeWidgetItem;
        setGroup(countryItem, country.name);
        for (const IndexEntry &index : country.indices) {
            auto *indexItem = new QTreeWidgetItem(countryItem);
            setGroup(indexItem, index.name);
            for (const StockEntry &stock : index.stocks) {
                auto *stockItem = new QTreeWidgetItem(indexItem);
                setStock(stockItem, stock, colAzioniUp, colAzioniDown);
                if (failing && failing(country.name, stock.id))
                    stockItem->setIcon(0, warning);
            }
        }
        roots << countryItem;
    }
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    clear();
    addTopLevelItems(roots);
    expandAll();
    setUpdatesEnabled(updates);
}

void TLAzioni::setGroup(QTreeWidgetItem *item, const QString &caption)
{
    item->setText(0, caption);
    item->setData(0, kIdRole, 0);
    item->setData(0, Qt::AccessibleTextRole, caption);
    item->setData(0, Qt::AccessibleDescriptionRole, caption);
}

void TLAzioni::setStock(QTreeWidgetItem *item, const StockEntry &stock, int colAzioniUp, int colAzioniDown)
{
    const QString change = GeneralNumberText(stock.change, QLocale::system());
    item->setText(0, StockNodeCaption(stock.change, stock.held, stock.name, colAzioniUp, colAzioniDown));
    item->setData(0, kIdRole, stock.id);
    item->setData(0, kColourRole, StockNodeColour(stock.change, colAzioniUp, colAzioniDown));
    item->setData(0, kHeldRole, stock.held);
    item->setData(0, kNameRole, stock.name);
    item->setData(0, kChangeRole, change);
    // what a screen reader says: the caption without mark-up
    const QString plain = QString(stock.name + QLatin1Char(' ') + change).simplified();
    item->setData(0, Qt::AccessibleTextRole, plain);
    item->setData(0, Qt::AccessibleDescriptionRole, plain);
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
