/*
 * Checks how LoadLanguage fills the string table from the .lng files under the test root's
 * Linguaggi folder. Blank or unknown names fall back to Italiano, or to the first language found
 * when Italiano is gone. Short files are padded to 252 entries and written back, and any kind of
 * line end splits entries. A Windows-1252 file keeps its encoding, and Qt's own texts switch with
 * the loaded language. Each test builds a TestRoot, writes or removes files through lng(), calls
 * LoadLanguage, then inspects CurrentLanguage, LanguageTable and Str; the shipped-files test reads
 * the staged files directly.
 */
#include "ProgramData.h"
#include "TestRoot.h"
#include "ULinguaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds count lines "prefix0", "prefix1" and so on, each ending in CR LF as in the shipped files;
// numberedLines(2) gives "text 0\r\ntext 1\r\n".
QByteArray numberedLines(int count, const char *prefix = "text ")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(prefix) + QByteArray::number(i) + "\r\n";
    return out;
}

// Path of the .lng file called name inside the test root's Linguaggi folder.
QString lng(const TestRoot &root, const char *name)
{
    return root.file(QStringLiteral("Linguaggi/") + QString::fromLatin1(name) + QStringLiteral(".lng"));
}

} // namespace

TEST(LoadLanguage, EmptyNameLoadsItalian)
{
    TestRoot root;
    // The empty name and a name of spaces both count as no name.
    for (const char *name : {"", "   "}) {
        LoadLanguage(QString::fromLatin1(name));
        EXPECT_EQ(CurrentLanguage(), QStringLiteral("Italiano"));
        EXPECT_GE(LanguageTable().size(), LanguageTableSize); // the shipped files hold more
        EXPECT_EQ(Str(0), QStringLiteral("Ultimi 7 giorni"));
    }
}

TEST(LoadLanguage, ShortFileIsPaddedWithTheNumberBeforeEachIndexAndWrittenBack)
{
    TestRoot root;
    WriteFile(lng(root, "Short"), numberedLines(10));
    LoadLanguage(QStringLiteral("Short"));
    // Ten entries are read, then 242 fillers bring the table to 252.
    ASSERT_EQ(LanguageTable().size(), 252);
    EXPECT_EQ(Str(9), QStringLiteral("text 9"));
    // Each filler holds the number one below its index: index 10 holds "9" and index 251 holds
    // "250".
    EXPECT_EQ(Str(10), QStringLiteral("9"));
    EXPECT_EQ(Str(251), QStringLiteral("250"));
    // Index 252 is past the end and gives an empty string.
    EXPECT_EQ(Str(252), QString());

    // The file written back is the ten original lines followed by the fillers 9 to 250, all with
    // CR LF.
    QByteArray expected = numberedLines(10);
    for (int n = 9; n <= 250; ++n)
        expected += QByteArray::number(n) + "\r\n";
    EXPECT_EQ(ReadFile(lng(root, "Short")), expected);
}

TEST(LoadLanguage, LongFileKeepsEveryEntry)
{
    TestRoot root;
    // 300 lines exceed the 252 minimum, so nothing is added and the file stays byte for byte the
    // same.
    WriteFile(lng(root, "Long"), numberedLines(300));
    LoadLanguage(QStringLiteral("Long"));
    EXPECT_EQ(LanguageTable().size(), 300);
    EXPECT_EQ(Str(299), QStringLiteral("text 299"));
    EXPECT_EQ(ReadFile(lng(root, "Long")), numberedLines(300));
}

TEST(LoadLanguage, AnyLineEndSplitsAndAFinalBreakAddsNoEntry)
{
    TestRoot root;
    // CR LF, LF and a lone CR each end an entry. The closing LF adds no empty fifth entry, so
    // index 4 is already the filler "3".
    WriteFile(lng(root, "Mixed"), "a\r\nb\nc\rd\n");
    LoadLanguage(QStringLiteral("Mixed.txt")); // the extension is replaced
    // The name is reported as given, extension included, though Mixed.lng is the file read.
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Mixed.txt"));
    EXPECT_EQ(LanguageTable().mid(0, 5), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                      QStringLiteral("d"), QStringLiteral("3")}));
}

TEST(LoadLanguage, MissingLanguageFallsBackToItalianAndCreatesItsFile)
{
    TestRoot root;
    LoadLanguage(QStringLiteral("Klingon"));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Italiano"));
    EXPECT_EQ(Str(0), QStringLiteral("Ultimi 7 giorni"));
    // The missing file is created as an exact copy of Italiano.lng.
    EXPECT_EQ(ReadFile(lng(root, "Klingon")), ReadFile(lng(root, "Italiano")));
}

TEST(LoadLanguage, NameInAnotherLetterCaseFindsTheLanguageFile)
{
    // names written on a file system that ignores case
    TestRoot root;
    LoadLanguage(QStringLiteral("ENGLISH"));
    EXPECT_EQ(Str(0), QStringLiteral("Last 7 days"));
    // The reported name takes the letter case of the file found, not of the request.
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("English"));
    const QStringList files = QDir(root.file(QStringLiteral("Linguaggi"))).entryList(QDir::Files);
    EXPECT_FALSE(files.contains(QStringLiteral("ENGLISH.lng"))) << "no second file of the same language";
}

TEST(LoadLanguage, WithoutItalianTheFirstLanguageFoundIsUsed)
{
    TestRoot root;
    QFile::remove(lng(root, "Italiano"));
    QFile::remove(lng(root, "English"));
    WriteFile(lng(root, "Deutsch"), "Letzte 7 Tage\r\n");
    LoadLanguage(QStringLiteral("Klingon"));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Deutsch"));
    EXPECT_EQ(Str(0), QStringLiteral("Letzte 7 Tage"));
    // The single German line is padded like any short file.
    EXPECT_EQ(LanguageTable().size(), 252);
}

TEST(LoadLanguage, EmptyOrMissingFolderStillGivesAFullTable)
{
    TestRoot root;
    QDir(root.file(QStringLiteral("Linguaggi"))).removeRecursively();
    LoadLanguage(QStringLiteral("Italiano"));
    ASSERT_EQ(LanguageTable().size(), 252);
    // With no file at all every entry is a filler, so index 0 holds "-1".
    EXPECT_EQ(Str(0), QStringLiteral("-1"));
    EXPECT_EQ(Str(251), QStringLiteral("250"));
    EXPECT_TRUE(ListLanguages().isEmpty());
}

TEST(LoadLanguage, Windows1252FileIsReadAndWrittenBackInItsEncoding)
{
    TestRoot root;
    // These bytes are not valid UTF-8, so the loader reads them as Windows-1252; the expected text
    // is given below.
    const QByteArray bytes = "Citt\xe0 \x80 \x93quote\x94\r\n";
    WriteFile(lng(root, "Vecchio"), bytes);
    LoadLanguage(QStringLiteral("Vecchio"));
    EXPECT_EQ(Str(0), QStringLiteral(u"Città € “quote”"));
    // Padding is appended after it, but the original line must come back in the same single-byte
    // encoding.
    EXPECT_TRUE(ReadFile(lng(root, "Vecchio")).startsWith(bytes));
}

TEST(LoadLanguage, NameThatWouldLeaveTheFolderIsNeverAPath)
{
    TestRoot root;
    // The name climbs out of Linguaggi. It is neither read nor written as a path, and Italian is
    // loaded instead.
    LoadLanguage(QStringLiteral("../Archivio/Archivio"));
    EXPECT_EQ(Str(0), QStringLiteral("Ultimi 7 giorni"));
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("Archivio/Archivio.lng"))));
}

TEST(ShippedLanguages, EveryEntryTheProgramUsesHoldsARealText)
{
    // Both shipped languages hold the same number of entries.
    EXPECT_EQ(ReadFile(TestRoot::stageFile(QStringLiteral("Linguaggi/Italiano.lng"))).count('\n'),
              ReadFile(TestRoot::stageFile(QStringLiteral("Linguaggi/English.lng"))).count('\n'));
    for (const char *name : {"Italiano", "English"}) {
        const QByteArray bytes = ReadFile(TestRoot::stageFile(QStringLiteral("Linguaggi/%1.lng").arg(QString::fromLatin1(name))));
        const QList<QByteArray> lines = bytes.split('\n');
        // at least the full table, the entries of both languages alike, and the empty rest after
        // the last break
        ASSERT_GE(lines.size(), 253) << name;
        ASSERT_TRUE(lines.last().isEmpty()) << name;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].endsWith('\r')) << name << " line " << i;
            const QString text = QString::fromUtf8(lines[i].chopped(1));
            bool isNumber = false;
            text.toInt(&isNumber);
            // A bare number would be a filler written back by padding, which means the entry has
            // no text of its own.
            EXPECT_FALSE(isNumber) << name << " entry " << i << " is a bare number";
        }
        // Indices of entries the program reads; each must be non-empty once the CR is dropped.
        for (int used : {0,   4,   5,   6,   7,   20,  21,  37,  46,  50,  51,  55,  77,  78,  79,  80,  81,  82,
                         83,  84,  85,  86,  87,  88,  89,  90,  91,  115, 116, 117, 118, 119, 120, 127, 128, 129,
                         130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 159, 188,
                         195, 209, 238, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
                         267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280,
                         281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294,
                         295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307, 308})
            EXPECT_FALSE(lines[used].chopped(1).isEmpty()) << name << " entry " << used;
    }
}

TEST(LoadLanguage, QtsOwnTextsFollowTheProgramsLanguageNotTheDesktops)
{
    TestRoot root;
    // A string from Qt's platform theme, looked up through whatever translator is installed.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    LoadLanguage(QStringLiteral("Italiano"));
    EXPECT_EQ(yes(), QStringLiteral("&Sì"));
    LoadLanguage(QStringLiteral("English"));
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    LoadLanguage(QStringLiteral("Italiano"));
    // Switching back shows the English translator was replaced, not stacked on top of the Italian
    // one.
    EXPECT_EQ(yes(), QStringLiteral("&Sì")) << "switched back";

    // The language name is matched without regard to case; a name with no Qt translation gives an
    // empty code.
    EXPECT_EQ(QtLanguageCode(QStringLiteral("ITALIANO")), QStringLiteral("it"));
    EXPECT_TRUE(QtLanguageCode(QStringLiteral("Klingon")).isEmpty());
}
