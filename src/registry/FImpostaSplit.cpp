#include "FImpostaSplit.h"

#include "Dialogs.h"
#include "SplitListModel.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

enum class Glyph { Add, Delete, Save };

QIcon drawnIcon(Glyph glyph)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case Glyph::Add:
        p.setPen(QPen(QColor(0, 128, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 4, 12, 20);
        p.drawLine(4, 12, 20, 12);
        break;
    case Glyph::Delete:
        p.setPen(QPen(QColor(200, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
        break;
    case Glyph::Save:
        // a floppy disk: body, label and shutter
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 70, 160));
        p.drawRoundedRect(3, 3, 18, 18, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(6, 4, 12, 7);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(8, 14, 8, 6);
        break;
    }
    return QIcon(pixmap);
}

// The split column is edited as text in the user's format; a value the list refuses is told
// to the user once the editor has closed.
class SplitDelegate : public QStyledItemDelegate
{
public:
    SplitDelegate(std::function<void(const QString &)> refused, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_refused(std::move(refused))
    { }

    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        auto *list = qobject_cast<SplitListModel *>(model);
        if (!edit || !list) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (!list->setData(index, edit->text()))
            QTimer::singleShot(
                0, list, [refused = m_refused, text = list->refusal()] { refused(text); });
    }

private:
    std::function<void(const QString &)> m_refused;
};

} // namespace

TImpostaSplit::TImpostaSplit(TQuotazioni &quotes, QWidget *parent)
    : QDialog(parent)
    , m_model(new SplitListModel(quotes, this))
    , m_grid(new QTableView(this))
    , m_add(new QAction(drawnIcon(Glyph::Add), Str(231), this))
    , m_delete(new QAction(drawnIcon(Glyph::Delete), Str(232), this))
    , m_save(new QAction(drawnIcon(Glyph::Save), Str(135), this))
{
    setObjectName(QStringLiteral("ImpostaSplit"));
    setWindowTitle(Str(185));
    // buttons, not tool buttons: they sit in the Tab order and Enter presses the focused one
    auto *tools = new QHBoxLayout;
    QList<QPushButton *> toolButtons;
    m_add->setShortcut(QKeySequence(Qt::Key_Insert));
    m_delete->setShortcut(QKeySequence(Qt::Key_Delete));
    m_save->setShortcut(QKeySequence::Save);
    for (QAction *a : {m_add, m_delete, m_save}) {
        // an open cell editor takes Delete and Insert for its own text first
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        auto *b = new QPushButton(a->icon(), a->text(), this);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        tools->addWidget(b);
        toolButtons << b;
    }
    tools->addStretch();
    connect(m_add, &QAction::triggered, this, [this] {
        run([this] {
            const int row = m_model->AAggiungiSplit();
            m_grid->setCurrentIndex(m_model->index(row, SplitListModel::Data));
            m_grid->edit(m_grid->currentIndex());
        });
    });
    connect(m_delete, &QAction::triggered, this,
        [this] { run([this] { m_model->ACancellaSplit(m_grid->currentIndex().row()); }); });
    connect(m_save, &QAction::triggered, this, [this] { run([this] { m_model->ASalva(); }); });

    m_grid->setModel(m_model);
    m_grid->setAccessibleName(Str(185));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setTabKeyNavigation(false);
    m_grid->setItemDelegateForColumn(SplitListModel::Split,
        new SplitDelegate(
            [this](const QString &text) { ShowMessage(this, QMessageBox::Warning, text); }, this));
    // leaving a row writes it
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            if (m_model->editing() && current.row() != m_model->pendingRow())
                run([this] { m_model->ASalva(); });
        });
    connect(m_model, &SplitListModel::editingChanged, this, &TImpostaSplit::updateActions);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Str(77));
    connect(buttons, &QDialogButtonBox::accepted, this, &TImpostaSplit::BBOKClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    // the list first, then its commands, then OK
    QWidget *previous = m_grid;
    for (QPushButton *b : toolButtons) {
        setTabOrder(previous, b);
        previous = b;
    }
    setTabOrder(previous, buttons->button(QDialogButtonBox::Ok));
    m_grid->setFocus();
    resize(320, 300);
    updateActions();
}

void TImpostaSplit::updateActions()
{
    m_add->setEnabled(!m_model->editing());
    m_save->setEnabled(m_model->editing());
}

void TImpostaSplit::run(const std::function<void()> &change)
{
    try {
        change();
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
}

void TImpostaSplit::BBOKClick()
{
    // an editor still open gives its value first
    QWidget *editor = QApplication::focusWidget();
    if (editor && m_grid->viewport()->isAncestorOf(editor))
        emit m_grid->itemDelegateForIndex(m_grid->currentIndex())->commitData(editor);
    bool saved = false;
    run([&] {
        m_model->ASalva();
        saved = true;
    });
    if (saved)
        accept();
}
