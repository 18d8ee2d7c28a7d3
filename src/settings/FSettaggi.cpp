/*
 * Edits the portfolio's settings row together with this machine's quote source. The constructor
 * takes the row from EnsureSettingsRow, builds the controls, and fills them from that row; the
 * source group is read from the file at ConfigIniPath instead. Only OK writes anything.
 * readNumbers checks the four number fields and marks the first bad one, the other controls are
 * copied into the row, SaveSettings stores it, and only then does saveSource write the ini file. A
 * language choice goes into the row at once but is stored with the rest.
 */
#include "FSettaggi.h"

#include "ColorBox.h"
#include "Dialogs.h"
#include "ExportCommands.h"
#include "InvalidInput.h"
#include "ProgramData.h"
#include "StoreError.h"
#include "ULinguaggi.h"
#include "UServiceAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Gives the shortest text that reads back to the same double in the user's locale, so 0.1 shows as
// 0.1, or 0,1, without trailing digits.
QString numberText(double value)
{
    return QLocale::system().toString(value, 'g', QLocale::FloatingPointShortest);
}

// A field is read out by its own caption, not by the title of the group around it.
QLabel *caption(QWidget *field, int text, QWidget *parent, bool colon = false)
{
    auto *label = new QLabel(colon ? StrColon(text) : Str(text), parent);
    // The buddy lets the label's shortcut move focus to the field, and the trimmed plain text
    // becomes the field's accessible name.
    label->setBuddy(field);
    field->setAccessibleName(StrPlain(text).trimmed());
    return label;
}

} // namespace

TSettaggi::TSettaggi(TProgetto &progetto, QWidget *parent)
    : QDialog(parent)
    , m_progetto(progetto)
    , m_row(progetto.EnsureSettingsRow())
{
    setWindowTitle(Str(76));
    buildControls();
    // Filling must follow building because it writes into the controls. The fixed size is taken
    // afterwards, so the filled texts are measured.
    fillControls();
    setFixedSize(sizeHint());
}

void TSettaggi::buildControls()
{
    auto *left = new QGroupBox(StrPlain(35), this);
    auto *leftForm = new QFormLayout(left);

    m_autoSave = new QCheckBox(Str(56), left);
    m_autoSave->setAccessibleName(StrPlain(56));
    m_exportKind = new QComboBox(left);
    // These two items are TipExp 0 and 1, the range fillControls clamps to.
    m_exportKind->addItems({QStringLiteral("Metastock"), QStringLiteral("CSV")});
    m_exportKind->setAccessibleName(StrPlain(275));
    auto *exportRow = new QHBoxLayout;
    exportRow->addWidget(m_autoSave, 1);
    exportRow->addWidget(m_exportKind);
    leftForm->addRow(exportRow);

    m_dir = new QLineEdit(left);
    // Read-only, so the folder changes only through the browse button and setExportFolder.
    m_dir->setReadOnly(true);
    auto *browse = new QToolButton(left);
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(StrPlain(276));
    browse->setToolTip(StrPlain(276));
    connect(browse, &QToolButton::clicked, this, &TSettaggi::Button1Click);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(m_dir, 1);
    dirRow->addWidget(browse);
    leftForm->addRow(caption(m_dir, 57, left));
    leftForm->addRow(dirRow);

    m_autoCheck = new QCheckBox(Str(58), left);
    m_autoCheck->setAccessibleName(StrPlain(58));
    leftForm->addRow(m_autoCheck);
    m_tempo = new QLineEdit(left);
    // Number-field captions are kept so MarkInvalid and ClearInvalid can mark the label along with
    // its field.
    m_tempoLabel = caption(m_tempo, 59, left, true);
    leftForm->addRow(m_tempoLabel, m_tempo);

    m_up = new ColorBox(left);
    m_down = new ColorBox(left);
    m_background = new ColorBox(left);
    m_chartType = new QComboBox(left);
    // Four chart types, matching the indexes 0 to 3 that fillControls accepts from TipoGrafico.
    m_chartType->addItems({Str(63), Str(64), Str(65), Str(66)});
    leftForm->addRow(caption(m_up, 60, left), m_up);
    leftForm->addRow(caption(m_down, 61, left), m_down);
    leftForm->addRow(caption(m_chartType, 62, left), m_chartType);
    leftForm->addRow(caption(m_background, 214, left), m_background);

    m_mail = new QCheckBox(Str(67), left);
    m_smtp = new QLineEdit(left);
    // Longer text is cut at these limits, whether it is typed or filled from the row.
    m_smtp->setMaxLength(200);
    m_sender = new QLineEdit(left);
    m_sender->setMaxLength(50);
    m_recipient = new QLineEdit(left);
    m_recipient->setMaxLength(50);
    m_mail->setAccessibleName(StrPlain(67));
    leftForm->addRow(m_mail);
    leftForm->addRow(caption(m_smtp, 68, left, true), m_smtp);
    leftForm->addRow(caption(m_sender, 69, left, true), m_sender);
    leftForm->addRow(caption(m_recipient, 70, left, true), m_recipient);

    auto *right = new QGroupBox(Str(71), this);
    right->setAccessibleName(StrPlain(71).trimmed());
    left->setAccessibleName(StrPlain(35).trimmed());
    auto *rightForm = new QFormLayout(right);
    m_maxPerd = new QLineEdit(right);
    m_maxPerdLabel = caption(m_maxPerd, 72, right, true);
    m_maxGua = new QLineEdit(right);
    m_maxGuaLabel = caption(m_maxGua, 73, right, true);
    m_stop = new QLineEdit(right);
    m_stopLabel = caption(m_stop, 74, right, true);
    m_language = new QComboBox(right);
    rightForm->addRow(m_maxPerdLabel, m_maxPerd);
    rightForm->addRow(m_maxGuaLabel, m_maxGua);
    rightForm->addRow(m_stopLabel, m_stop);
    rightForm->addRow(caption(m_language, 75, right, true), m_language);

    // textEdited fires only when the user types, never on setText. Filling the fields never clears
    // a mark; the first keystroke after a refusal does.
    for (auto [edit, label] : {std::pair{m_tempo, m_tempoLabel}, std::pair{m_maxPerd, m_maxPerdLabel},
                               std::pair{m_maxGua, m_maxGuaLabel}, std::pair{m_stop, m_stopLabel}})
        connect(edit, &QLineEdit::textEdited, this, [edit, label] { ClearInvalid(edit, label); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Str(77));
    buttons->button(QDialogButtonBox::Cancel)->setText(Str(78));
    // accepted goes to the accept override, so OK checks and stores before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSettaggi::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSettaggi::reject);

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(right);
    rightColumn->addWidget(buildSourceGroup());
    rightColumn->addStretch(1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(left);
    groups->addLayout(rightColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

QWidget *TSettaggi::buildSourceGroup()
{
    auto *group = new QGroupBox(Str(259), this);
    group->setAccessibleName(StrPlain(259));
    auto *form = new QFormLayout(group);
    m_simulator = new QRadioButton(Str(260), group);
    m_simulator->setAccessibleName(StrPlain(260));
    m_chart = new QRadioButton(Str(261), group);
    m_chart->setAccessibleName(StrPlain(261));
    m_baseUrl = new QLineEdit(group);
    m_baseUrl->setAccessibleName(StrPlain(262));
    form->addRow(m_simulator);
    form->addRow(m_chart);
    form->addRow(caption(m_baseUrl, 262, group, true), m_baseUrl);

    const QString ini = ConfigIniPath();
    (ReadQuoteSource(ini) == QuoteSource::Chart ? m_chart : m_simulator)->setChecked(true);
    // The address as first shown is kept so saving can tell whether the user edited it.
    m_shownBaseUrl = HistoryBaseUrl(ini);
    m_baseUrl->setText(m_shownBaseUrl);
    return group;
}

void TSettaggi::saveSource()
{
    const QString ini = ConfigIniPath();
    // The source is written on every OK, but the address only when it was edited.
    WriteQuoteSource(ini, m_chart->isChecked() ? QuoteSource::Chart : QuoteSource::Simulator);
    // an address left as shown stays as the file has it, the two endpoints apart if they were
    if (m_baseUrl->text().trimmed() != m_shownBaseUrl)
        WriteServiceAddress(ini, m_baseUrl->text());
}

void TSettaggi::fillControls()
{
    m_autoSave->setChecked(m_row.AutoSaveMetastock);
    // An out-of-range kind shows as the nearest one: -1 as 0, 5 as 1.
    m_exportKind->setCurrentIndex(qBound(0, m_row.TipExp, 1));
    m_dir->setText(m_row.DirMetastock);
    m_autoCheck->setChecked(m_row.AutoCheck);
    m_tempo->setText(QLocale::system().toString(m_row.TempoAutocheck));
    m_up->setStoredColor(m_row.ColAzioniUp);
    m_down->setStoredColor(m_row.ColAzioniDown);
    m_background->setStoredColor(m_row.ColSfondoAzioni);
    // A chart type outside 0 to 3 falls back to the first.
    m_chartType->setCurrentIndex(m_row.TipoGrafico >= 0 && m_row.TipoGrafico <= 3 ? m_row.TipoGrafico : 0);
    m_mail->setChecked(m_row.InvioMail);
    m_smtp->setText(m_row.ServerSMTP);
    m_sender->setText(m_row.IndirizzoInvio);
    m_recipient->setText(m_row.indirizzzoRicezione);
    m_maxPerd->setText(numberText(m_row.MaxPerd));
    m_maxGua->setText(numberText(m_row.MaxGua));
    m_stop->setText(numberText(m_row.TrailingStop));

    m_language->addItems(ListLanguages());
    // only an exact match is selected
    m_language->setCurrentIndex(m_language->findText(m_row.Linguaggio, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // activated fires only on the user's own choice, so the selection made above shows no message.
    connect(m_language, &QComboBox::activated, this, &TSettaggi::CBLngChange);
}

QString TSettaggi::language() const
{
    return m_language->currentText();
}

void TSettaggi::CBLngChange(int index)
{
    // -1 means no item, and nothing is recorded.
    if (index < 0)
        return;
    // The choice goes into the row now but reaches the store only through OK; the notice appears
    // on every choice.
    m_row.Linguaggio = m_language->itemText(index);
    ShowMessage(this, QMessageBox::Information, Str(159));
}

void TSettaggi::Button1Click()
{
    QString folder;
    // The chooser opens on the current folder; a cancelled choice changes nothing.
    if (SelectFolder(this, StrPlain(276), m_dir->text(), folder))
        setExportFolder(folder);
}

void TSettaggi::setExportFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    // For example, C:/Data shows as C:\Data on Windows.
    m_dir->setText(QDir::toNativeSeparators(folder));
}

bool TSettaggi::readNumbers()
{
    const QLocale locale = QLocale::system();
    bool ok = false;
    const int tempo = locale.toInt(m_tempo->text().trimmed(), &ok);
    // The whole number must be 0 or more in the user's locale, and it is checked first, so its
    // mark wins over the others.
    if (!ok || tempo < 0) {
        MarkInvalid(m_tempo, m_tempoLabel);
        return false;
    }
    // Values are gathered here and written to m_row only after all four parse, so a refusal leaves
    // the row as it was and marks only the first bad field.
    double values[3] = {};
    const std::tuple<QLineEdit *, QLabel *, double *> numbers[] = {
        {m_maxPerd, m_maxPerdLabel, &values[0]},
        {m_maxGua, m_maxGuaLabel, &values[1]},
        {m_stop, m_stopLabel, &values[2]},
    };
    for (const auto &[edit, label, value] : numbers) {
        *value = locale.toDouble(edit->text().trimmed(), &ok);
        if (!ok) {
            MarkInvalid(edit, label);
            return false;
        }
    }
    m_row.TempoAutocheck = tempo;
    m_row.MaxPerd = values[0];
    m_row.MaxGua = values[1];
    m_row.TrailingStop = values[2];
    return true;
}

void TSettaggi::accept()
{
    // A bad number keeps the dialog open with its field marked.
    if (!readNumbers())
        return;
    m_row.AutoSaveMetastock = m_autoSave->isChecked();
    m_row.TipExp = m_exportKind->currentIndex();
    m_row.DirMetastock = m_dir->text();
    m_row.AutoCheck = m_autoCheck->isChecked();
    m_row.ColAzioniUp = m_up->storedColor();
    m_row.ColAzioniDown = m_down->storedColor();
    m_row.ColSfondoAzioni = m_background->storedColor();
    m_row.TipoGrafico = m_chartType->currentIndex();
    m_row.InvioMail = m_mail->isChecked();
    m_row.ServerSMTP = m_smtp->text();
    m_row.IndirizzoInvio = m_sender->text();
    m_row.indirizzzoRicezione = m_recipient->text();
    try {
        m_progetto.SaveSettings(m_row);
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
        return;
    }
    // The ini file is written only after the row is stored.
    saveSource();
    QDialog::accept();
}
