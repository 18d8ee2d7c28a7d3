#include "ColorBox.h"
#include "DMProgetto.h"
#include "DialogScript.h"
#include "FSettaggi.h"
#include "ProgramData.h"
#include "TestRoot.h"
#include "ULinguaggi.h"
#include "UServiceAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TestRoot root;
    TProgetto progetto;
    Fixture()
    {
        root.addPortfolioFile(QStringLiteral("1.por"));
        progetto.OpenPortfolio(QStringLiteral("1.por"));
    }
};

} // namespace

TEST(TSettaggi, OpeningOnAnEmptyTableCreatesTheDefaultRowWhichCancelKeeps)
{
    Fixture f;
    {
        TSettaggi dialog(f.progetto);
        EXPECT_EQ(dialog.windowTitle(), Str(76));
        EXPECT_EQ(dialog.CBTipo()->currentText(), Str(63)) << "an empty chart type shows the first style";
        EXPECT_EQ(dialog.CBLng()->currentText(), QStringLiteral("Italiano"));
        EXPECT_EQ(dialog.ETempo()->text(), QStringLiteral("5"));
        dialog.CBAutoCheck()->setChecked(true);
        dialog.reject();
    }
    const auto row = f.progetto.Impostazioni();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->AutoCheck) << "cancel discards the changes";
    EXPECT_EQ(row->TempoAutocheck, 5);
    EXPECT_EQ(row->ColAzioniUp, 32768);
}

TEST(TSettaggi, OkSavesEveryControlIntoTheRow)
{
    Fixture f;
    TSettaggi dialog(f.progetto);
    dialog.CBAutoCheck()->setChecked(true);
    dialog.ETempo()->setText(QStringLiteral("12"));
    dialog.EMaxPerd()->setText(QLocale::system().toString(7.5));
    dialog.CBTipo()->setCurrentIndex(3);
    dialog.CBTipSal()->setCurrentIndex(1);
    dialog.CBUp()->setStoredColor(0x123456);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto row = f.progetto.Impostazioni();
    EXPECT_TRUE(row->AutoCheck);
    EXPECT_EQ(row->TempoAutocheck, 12);
    EXPECT_DOUBLE_EQ(row->MaxPerd, 7.5);
    EXPECT_EQ(row->TipoGrafico, 3);
    EXPECT_EQ(row->TipExp, 1);
    EXPECT_EQ(row->ColAzioniUp, 0x123456);
}

TEST(TSettaggi, NumbersThatCannotBeReadKeepTheDialogOpenAndSaveNothing)
{
    Fixture f;
    const char *bad[][2] = {{"abc", "0"}, {"-1", "0"}, {"5", "x%"}, {"", "0"}};
    for (const auto &[tempo, perd] : bad) {
        TSettaggi dialog(f.progetto);
        dialog.ETempo()->setText(QString::fromLatin1(tempo));
        dialog.EMaxPerd()->setText(QString::fromLatin1(perd));
        dialog.CBAutoCheck()->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << tempo << " " << perd;
        EXPECT_FALSE(f.progetto.Impostazioni()->AutoCheck);
    }
}

TEST(TSettaggi, LanguageIsSelectedOnlyOnAnExactMatchAndAChangeIsAnnounced)
{
    Fixture f;
    ImpostazioniRow row = f.progetto.EnsureSettingsRow();
    row.Linguaggio = QStringLiteral("english");
    f.progetto.SaveSettings(row);
    DialogScript script;
    TSettaggi dialog(f.progetto);
    EXPECT_EQ(dialog.CBLng()->currentIndex(), -1);
    const int english = dialog.CBLng()->findText(QStringLiteral("English"));
    ASSERT_GE(english, 0);
    dialog.CBLng()->setCurrentIndex(english);
    dialog.CBLngChange(english);
    EXPECT_EQ(script.messages, QStringList{Str(159)});
    dialog.accept();
    EXPECT_EQ(f.progetto.Impostazioni()->Linguaggio, QStringLiteral("English"));
    EXPECT_EQ(dialog.language(), QStringLiteral("English"));
}

TEST(TSettaggi, ExportFolderMustExist)
{
    Fixture f;
    TSettaggi dialog(f.progetto);
    dialog.setExportFolder(f.root.file(QStringLiteral("nowhere")));
    dialog.setExportFolder({});
    dialog.accept();
    EXPECT_TRUE(f.progetto.Impostazioni()->DirMetastock.isEmpty());
    TSettaggi again(f.progetto);
    again.setExportFolder(f.root.file(QStringLiteral("Tmp")));
    again.accept();
    EXPECT_EQ(f.progetto.Impostazioni()->DirMetastock, f.root.file(QStringLiteral("Tmp")));
}

TEST(TSettaggi, EscapeClosesItLikeCancelFromEveryField)
{
    Fixture f;
    TSettaggi dialog(f.progetto);
    dialog.show();
    for (QWidget *field : dialog.findChildren<QWidget *>()) {
        if (!(field->focusPolicy() & Qt::TabFocus) || !field->isVisible())
            continue;
        dialog.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << field->metaObject()->className() << " "
                                         << field->objectName().toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(TSettaggi, TheQuoteSourceAndItsAddressGoToThisMachinesIniOnOkOnly)
{
    struct Case
    {
        const char *what;
        bool chart;
        const char *typed; // nullptr: the address left as shown
        bool ok;
        QuoteSource source;
        QString history;
        QString quotes;
    };
    const QString simulator = DefaultServiceAddress();
    const QString apart = QStringLiteral("http://quotes.example");
    const Case cases[] = {
        {"chart with its address", true, " https://chart.example ", true, QuoteSource::Chart,
         QStringLiteral("https://chart.example"), QStringLiteral("https://chart.example")},
        {"cancelled", true, "https://chart.example", false, QuoteSource::Simulator, simulator, apart},
        {"the address as shown keeps the two apart", true, nullptr, true, QuoteSource::Chart, simulator, apart},
        {"a blank address is the simulator's again", false, "", true, QuoteSource::Simulator, simulator,
         simulator},
    };
    for (const Case &c : cases) {
        Fixture f;
        const QString ini = ConfigIniPath();
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Software/Tavrel/Config/QuotesBaseUrl"), apart);
        }
        TSettaggi dialog(f.progetto);
        EXPECT_TRUE(dialog.RBSimulator()->isChecked()) << c.what;
        EXPECT_EQ(dialog.EBaseUrl()->text(), simulator) << c.what;
        EXPECT_FALSE(dialog.RBChart()->accessibleName().isEmpty());
        (c.chart ? dialog.RBChart() : dialog.RBSimulator())->setChecked(true);
        if (c.typed)
            dialog.EBaseUrl()->setText(QString::fromLatin1(c.typed));
        if (c.ok)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_EQ(ReadQuoteSource(ini), c.source) << c.what;
        EXPECT_EQ(HistoryBaseUrl(ini), c.history) << c.what;
        EXPECT_EQ(QuotesBaseUrl(ini), c.quotes) << c.what;
    }
    // the dialog shows what the file holds
    Fixture f;
    WriteQuoteSource(ConfigIniPath(), QuoteSource::Chart);
    WriteServiceAddress(ConfigIniPath(), QStringLiteral("https://chart.example"));
    TSettaggi dialog(f.progetto);
    EXPECT_TRUE(dialog.RBChart()->isChecked());
    EXPECT_EQ(dialog.EBaseUrl()->text(), QStringLiteral("https://chart.example"));
}
